#pragma once
// The image pack: encoded picture files stored under their paths relative to the game
// folder, read in place through read-only mappings of the pack.
//
// Layout (little-endian): u32 H, the length of the header after this word; u32 N, the
// number of files; N entries {u32 offset, u32 size, u32 L, L bytes of UTF-16LE name};
// then, from H + 4, the data area. Offsets count from the start of the data area.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarn::misc {

class CFilePak {
 public:
  // One packed file mapped read-only; owns its mapping.
  class FileView {
   public:
    FileView() = default;
    ~FileView() { Release(); }
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    // The file's first byte, or null for an empty view.
    const unsigned char* GetData() const { return m_Base ? m_Base + m_Delta : nullptr; }
    std::size_t GetSize() const { return m_Size; }
    void Release();

   private:
    friend class CFilePak;
    unsigned char* m_Base = nullptr;
    std::size_t m_Delta = 0;
    std::size_t m_Size = 0;
  };

  CFilePak();
  ~CFilePak();
  CFilePak(const CFilePak&) = delete;
  CFilePak& operator=(const CFilePak&) = delete;

  // The process-wide reader, created on first use.
  static CFilePak& Instance();

  // Opens and indexes a pack; a missing, unreadable or corrupt pack leaves it closed.
  void Open(std::wstring_view fileName);
  bool IsOpen() const { return m_Open; }
  void Close();
  // Maps the packed file with this full name (current directory, "\", stored name;
  // compared exactly). False when the pack does not hold it, or when the pack was
  // rewritten in place since it was opened: its directory no longer tells where the
  // files lie, and a mapping past a shortened end would end the program.
  bool GetFile(const std::wstring& fullName, FileView& view) const;

 private:
  struct Entry {
    std::uint64_t offset;
    std::uint64_t size;
  };

  bool ReadDirectory(const unsigned char* header, std::uint64_t headerEnd,
                     std::uint64_t fileSize);
  bool IsUnchanged() const;

  std::size_t m_Granularity;
  bool m_Open = false;
  int m_File = -1;
  std::unordered_map<std::wstring, Entry> m_Directory;
  std::uint64_t m_DataOffset = 0;
  std::wstring m_FileName;
  // What the pack was when opened: its size and its modification time.
  std::uint64_t m_FileSize = 0;
  std::int64_t m_ModifiedNs = 0;
  mutable std::atomic<bool> m_ChangeReported{false};
};

// The process's current directory followed by "\", the prefix of every full name.
std::wstring CurrentDirectoryPrefix();

// The pack names its files by the game folder, then the path below it with backslashes;
// the property files may write that path with slashes, as they may for loose files: the
// full name of a file for GetFile, with the slashes below the game folder turned.
std::wstring PackName(const std::wstring& fullName);

}  // namespace tarn::misc
