#pragma once
// A loose file's bytes, read whole: a file that another program writes over meanwhile (an
// editor saving a picture while the game loads it) gives the bytes read, never a fault at
// a byte past its new end, as a mapping of it would.
#include <cstddef>
#include <memory>
#include <string>

namespace tarn::misc {

class CMappedFile {
 public:
  CMappedFile() = default;
  ~CMappedFile() { Close(); }
  CMappedFile(const CMappedFile&) = delete;
  CMappedFile& operator=(const CMappedFile&) = delete;

  // The file's bytes; null for an empty or closed file.
  const unsigned char* GetData() const { return m_View.get(); }
  std::size_t GetSize() const { return m_Size; }
  void Close();

 private:
  friend class CMappedFileSystem;
  std::unique_ptr<unsigned char[]> m_View;
  std::size_t m_Size = 0;
};

}  // namespace tarn::misc
