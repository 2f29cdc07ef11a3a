/*
 * Collects document bytes in a list of chunks and writes them to a file in one pass. Only the last
 * chunk is ever partly filled, with m_Fill counting its used bytes, so sizes and save lengths
 * follow from ChunkSize alone. Escaping turns wide text into UTF-8 and replaces markup characters
 * and control bytes with entities. Saving adds a carriage return before each line feed and appends
 * the end tags of elements still open.
 */
#include "misc/XmlWriter.h"

#include <algorithm>
#include <cstring>

#include "log/SubSystemLogClient.h"
#include "misc/XmlElement.h"
#include "platform/Path.h"
#include "platform/SafeFile.h"
#include "platform/Text.h"

namespace tarn::misc {
namespace {

constexpr char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string EscapeUtf8(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: {
        // Bytes from 0x80 up pass through unchanged, so multi-byte UTF-8 sequences stay whole; tab
        // and line feed also fall below 0x20 and become "&#x09;" and "&#x0A;".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
          out += "&#x";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
          out += ';';
        } else {
          out += c;
        }
      }
    }
  }
  return out;
}

// Text mode: every line feed goes out as carriage return plus line feed.
void AppendTextMode(std::string& out, const char* bytes, std::size_t size) {
  const char* end = bytes + size;
  while (bytes < end) {
    const char* lf = static_cast<const char*>(std::memchr(bytes, '\n', static_cast<std::size_t>(end - bytes)));
    if (!lf) {
      out.append(bytes, end);
      return;
    }
    out.append(bytes, lf);
    out += "\r\n";
    bytes = lf + 1;
  }
}

}  // namespace

std::string XmlEscape(std::wstring_view text) { return EscapeUtf8(platform::WideToUtf8(text)); }

std::string XmlEscapeAnsi(std::string_view text) {
  // Decoding to wide and back re-encodes the text as UTF-8 before it is escaped.
  return EscapeUtf8(platform::WideToUtf8(platform::Utf8ToWide(text)));
}

std::size_t CXmlWriter::ChunkSize(std::size_t index) {
  constexpr std::size_t kDoublings = 6;  // kFirstChunkSize << 6 == kChunkSize
  static_assert(kFirstChunkSize << kDoublings == kChunkSize);
  // Index 0 gives 0x1000, index 2 gives 0x4000, and index 6 or more gives 0x40000.
  return index < kDoublings ? kFirstChunkSize << index : kChunkSize;
}

CXmlWriter::CXmlWriter(bool header) {
  m_Chunks.reserve(16);
  m_Chunks.emplace_back(new char[ChunkSize(0)]);
  if (header) Write(kHeader);
}

void CXmlWriter::Write(const char* bytes, int length) {
  if (!bytes) return;
  Write(std::string_view(bytes, length < 0 ? std::strlen(bytes) : static_cast<std::size_t>(length)));
}

void CXmlWriter::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    // The last chunk is full, so a new, larger one starts empty.
    if (m_Fill == ChunkSize(m_Chunks.size() - 1)) {
      m_Chunks.emplace_back(new char[ChunkSize(m_Chunks.size())]);
      m_Fill = 0;
    }
    const std::size_t part = std::min(bytes.size(), ChunkSize(m_Chunks.size() - 1) - m_Fill);
    std::memcpy(m_Chunks.back().get() + m_Fill, bytes.data(), part);
    m_Fill += part;
    bytes.remove_prefix(part);
  }
}

void CXmlWriter::Write(const std::wstring& text) { Write(XmlEscape(text)); }

std::size_t CXmlWriter::GetSize() const {
  std::size_t size = m_Fill;
  // Every chunk but the last is full; for example, three chunks with m_Fill 10 hold 0x1000 +
  // 0x2000 + 10 bytes.
  for (std::size_t i = 0; i + 1 < m_Chunks.size(); ++i) size += ChunkSize(i);
  return size;
}

bool CXmlWriter::SaveToFile(const std::wstring& path) const {
  platform::SafeFile file(platform::ToOsPath(path));
  if (!file.IsOk()) {
    GetLog().LogFormat(core::Warning, L"Cannot open file to save (\"%s\")", platform::ToLogPath(path));
    return false;
  }
  std::string converted;
  bool written = true;
  for (std::size_t i = 0; i < m_Chunks.size() && written; ++i) {
    converted.clear();
    // Converting chunk by chunk is enough because a line feed is one byte and never splits across
    // chunks.
    AppendTextMode(converted, m_Chunks[i].get(), i + 1 < m_Chunks.size() ? ChunkSize(i) : m_Fill);
    written = file.Write(converted);
  }
  // The end tags go only to the file, not into the chunks, so the document stays open.
  if (written && m_OpenElement) {
    const std::string endTags = m_OpenElement->PendingEndTags();
    converted.clear();
    AppendTextMode(converted, endTags.data(), endTags.size());
    written = file.Write(converted);
  }
  if (!written || !file.Commit()) {
    GetLog().LogFormat(core::Warning, L"Cannot write file to save (\"%s\")", platform::ToLogPath(path));
    return false;
  }
  return true;
}

}  // namespace tarn::misc
