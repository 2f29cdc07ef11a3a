#pragma once
// The streaming XML writer every saver uses. The document is built in memory in
// chunks that grow with it (a small save costs a small buffer) and written to disk in
// one go; its elements are CXmlElement scopes.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::misc {

class CXmlElement;

// text in UTF-8 with & < > " ' written as entities and bytes below 0x20 as "&#xHH;".
std::string XmlEscape(std::wstring_view text);
// The same for narrow text in the ANSI code page (UTF-8 here; invalid bytes become U+FFFD).
std::string XmlEscapeAnsi(std::string_view text);

class CXmlWriter {
 public:
  // The first chunk's size; each next one is twice the last, up to kChunkSize.
  static constexpr std::size_t kFirstChunkSize = 0x1000;
  static constexpr std::size_t kChunkSize = 0x40000;

  // With header, the document starts with the XML declaration naming UTF-8.
  explicit CXmlWriter(bool header);
  CXmlWriter(const CXmlWriter&) = delete;
  CXmlWriter& operator=(const CXmlWriter&) = delete;

  // Appends bytes unchanged; a negative length means up to the terminator.
  void Write(const char* bytes, int length = -1);
  void Write(std::string_view bytes);
  // Appends the text escaped (XmlEscape).
  void Write(const std::wstring& text);

  // Writes the document in text mode (a carriage return before every line feed)
  // through a temporary file renamed over path, so a failed save keeps the old file.
  // Elements still open are saved as their Flush would close them; the document itself
  // stays open to further writes. Logs and returns false when the file cannot be written.
  bool SaveToFile(const std::wstring& path) const;

  std::size_t GetChunkCount() const { return m_Chunks.size(); }
  std::size_t GetSize() const;

 private:
  // The size of the chunk with that index.
  static std::size_t ChunkSize(std::size_t index);

  friend class CXmlElement;

  std::vector<std::unique_ptr<char[]>> m_Chunks;
  std::size_t m_Fill = 0;  // bytes used in the last chunk
  // The top-level element still open; a new one at the top closes it first, as a sibling
  // closes its open sibling, so that neither is written into the other's tag.
  CXmlElement* m_OpenElement = nullptr;
};

}  // namespace tarn::misc
