#pragma once
// A loose file mapped read-only as a whole.
#include <cstddef>
#include <string>

namespace tarn::misc {

class CMappedFile {
 public:
  CMappedFile() = default;
  ~CMappedFile() { Close(); }
  CMappedFile(const CMappedFile&) = delete;
  CMappedFile& operator=(const CMappedFile&) = delete;

  // The file's bytes; null for an empty or closed file.
  const unsigned char* GetData() const { return m_View; }
  std::size_t GetSize() const { return m_Size; }
  void Close();

 private:
  friend class CMappedFileSystem;
  int m_File = -1;
  unsigned char* m_View = nullptr;
  std::size_t m_Size = 0;
};

}  // namespace tarn::misc
