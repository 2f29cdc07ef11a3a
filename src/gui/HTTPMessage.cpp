/*
 * Turns a URL into host, port and path, writes the request head from them, parses the response
 * head and decodes chunked bodies. ParseHTTPResponseHead reads the status line and hands each
 * further line to ParseHeaderLine, which alone fills the length and chunking fields.
 * CChunkedDecoder is a state machine whose partial line (m_Line) and unread chunk bytes (m_Left)
 * persist between Feed calls, so input may be split at any byte.
 */
#include "gui/HTTPMessage.h"

#include <cwctype>

#include "platform/Text.h"

namespace tarn::gui {

namespace {

bool IsHostChar(wchar_t c) { return std::iswalnum(c) || c == L'-' || c == L'.'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // A trailing CR is dropped here, so lines cut at '\n' lose the CR of their CRLF.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// All of text as a decimal number no larger than kMaxResponseBody.
bool ParseLength(std::string_view text, std::uint64_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checking after every digit keeps value at most kMaxResponseBody * 10 + 9, far from
    // overflowing.
    if (value > kMaxResponseBody) return false;
  }
  return true;
}

bool ParseHeaderLine(std::string_view line, HTTPResponseHead& out) {
  const std::size_t colon = line.find(':');
  // Lines without a colon, such as the empty line ending the head, are skipped rather than
  // rejected.
  if (colon == std::string_view::npos) return true;
  const std::string_view name = Trim(line.substr(0, colon));
  const std::string_view value = Trim(line.substr(colon + 1));
  if (EqualsNoCase(name, "content-length")) {
    std::uint64_t length = 0;
    if (!ParseLength(value, length)) {
      // Both cases fail, but only an all-digit value marks TooLarge: "abc" is merely malformed,
      // "99999999999" is too large.
      out.TooLarge = !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
      return false;
    }
    // A repeated Content-Length passes only with the same value: 10 then 10 is accepted, 10 then
    // 12 fails.
    if (out.HasLength && length != out.Length) return false;
    out.HasLength = true;
    out.Length = length;
  } else if (EqualsNoCase(name, "transfer-encoding")) {
    if (!EqualsNoCase(value, "chunked") && !EqualsNoCase(value, "identity")) return false;
    // "identity" is accepted but never clears a Chunked already set by an earlier header.
    out.Chunked = out.Chunked || EqualsNoCase(value, "chunked");
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

HTTPTarget ParseHTTPUrl(std::wstring_view url) {
  HTTPTarget target;
  const std::size_t scheme = url.find(L"://");
  target.Secure = scheme != std::wstring_view::npos &&
                  EqualsNoCase(platform::WideToUtf8(url.substr(0, scheme)), "https");
  std::size_t at = scheme == std::wstring_view::npos ? 0 : scheme + 3;
  while (at < url.size() && IsHostChar(url[at]))
    target.Host += static_cast<wchar_t>(std::towupper(url[at++]));
  if (at < url.size() && url[at] == L':') {
    ++at;
    long port = 0;
    bool digits = false;
    for (; at < url.size() && url[at] >= L'0' && url[at] <= L'9'; ++at) {
      digits = true;
      port = port * 10 + (url[at] - L'0');
      // Clamping keeps a long run of digits from overflowing long.
      if (port > 1000000) port = 1000000;
    }
    // A ':' without digits keeps the default port 80.
    if (digits) target.Port = static_cast<int>(port);
  }
  target.Path.clear();
  for (; at < url.size(); ++at) {
    const wchar_t c = url[at];
    // The path is still built; only Valid records the control character.
    if (c < 0x20 || c == 0x7F) target.Valid = false;
    if (c == L' ')
      target.Path += L"%20";
    else if (c == L'\\')
      target.Path += L'/';
    else
      target.Path += c;
  }
  if (target.Path.empty()) target.Path = L"/";
  return target;
}

std::string BuildHTTPRequestHead(const HTTPTarget& target, std::size_t postLength) {
  const bool post = postLength > 0;
  std::wstring head = post ? L"POST " : L"GET ";
  head += L"HTTP://" + target.Host + L":" + std::to_wstring(target.Port) + target.Path;
  head += L" HTTP/1.1\r\n";
  head +=
      L"Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
      L"application/vnd.ms-excel, application/msword, "
      L"application/vnd.ms-powerpoint, */*\r\n";
  head += L"Accept-Language: en-us\r\n";
  // Only encodings that the client can decode are announced.
  head += L"Accept-Encoding: identity\r\n";
  head += L"User-Agent: Mozilla/4.0\r\n";
  // Since postLength 0 selects GET, an empty body is never sent as a POST.
  if (post) head += L"Content-Length: " + std::to_wstring(postLength) + L"\r\n";
  head += L"Host: " + target.Host + L"\r\n";
  if (post) head += L"Content-Type: application/x-www-form-urlencoded\r\n";
  head += L"\r\n";
  return platform::WideToUtf8(head);
}

bool ParseHTTPResponseHead(std::string_view head, HTTPResponseHead& out) {
  out = HTTPResponseHead{};
  std::size_t end = head.find('\n');
  const std::string_view status = Trim(head.substr(0, end));
  // For "HTTP/1.1 200 OK", index 7 is the minor version (any character), index 8 must be a space,
  // indices 9 to 11 give 200, and index 12, when present, must be a space.
  if (status.size() < 12 || status.substr(0, 7) != "HTTP/1." || status[8] != ' ') return false;
  for (std::size_t i = 9; i < 12; ++i) {
    if (status[i] < '0' || status[i] > '9') return false;
    out.Status = out.Status * 10 + (status[i] - '0');
  }
  if (status.size() > 12 && status[12] != ' ') return false;
  // Each line after the status line goes through ParseHeaderLine, the last one running to the end
  // of head.
  while (end != std::string_view::npos) {
    const std::size_t start = end + 1;
    end = head.find('\n', start);
    if (!ParseHeaderLine(head.substr(start, end == std::string_view::npos ? end : end - start),
                         out))
      return false;
  }
  return true;
}

CChunkedDecoder::Result CChunkedDecoder::ReadLine(std::string_view& input, std::string& line,
                                                  bool& complete) {
  const std::size_t newline = input.find('\n');
  line.append(input.substr(0, newline));
  // The limit is checked on the accumulated line, so pieces of one line arriving in separate Feed
  // calls count together.
  if (line.size() > kMaxHeaderLine) return Result::Error;
  complete = newline != std::string_view::npos;
  input.remove_prefix(complete ? newline + 1 : input.size());
  // The CR is removed only once the line is complete, since it may arrive just before a '\n' in a
  // later piece.
  if (complete && !line.empty() && line.back() == '\r') line.pop_back();
  return Result::NeedMore;
}

bool CChunkedDecoder::TakeSize() {
  std::string_view text(m_Line);
  // Chunk extensions after ';' are ignored.
  text = text.substr(0, text.find(';'));
  text = Trim(text);
  if (text.empty()) return false;
  m_Left = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    // Checking before the shift keeps m_Left within range: "4000000" (64 MiB) passes, and any
    // further digit fails.
    if (digit < 0 || m_Left > (kMaxResponseBody >> 4)) return false;
    m_Left = (m_Left << 4) | static_cast<unsigned>(digit);
  }
  m_Total += m_Left;
  return m_Total <= kMaxResponseBody;
}

CChunkedDecoder::Result CChunkedDecoder::Feed(std::string_view input, std::string& body) {
  // Each pass consumes input for the current stage; the loop leaves when input runs out or the
  // body ends.
  while (m_Stage != Stage::Done) {
    if (m_Stage == Stage::Data) {
      const std::size_t take =
          input.size() < m_Left ? input.size() : static_cast<std::size_t>(m_Left);
      body.append(input.substr(0, take));
      input.remove_prefix(take);
      m_Left -= take;
      if (m_Left > 0) return Result::NeedMore;
      // After a chunk's data an empty line must follow.
      m_Stage = Stage::DataEnd;
      continue;
    }
    bool complete = false;
    if (ReadLine(input, m_Line, complete) == Result::Error) return Result::Error;
    if (!complete) return Result::NeedMore;
    if (m_Stage == Stage::Size) {
      if (!TakeSize()) return Result::Error;
      // A zero size marks the last chunk; trailer lines follow until an empty one.
      m_Stage = m_Left == 0 ? Stage::Trailer : Stage::Data;
    } else if (m_Stage == Stage::DataEnd) {
      if (!m_Line.empty()) return Result::Error;
      m_Stage = Stage::Size;
    } else if (m_Line.empty()) {
      m_Stage = Stage::Done;
    } else if ((m_TrailerBytes += m_Line.size()) > kMaxResponseHead) {
      return Result::Error;
    }
    m_Line.clear();
  }
  // Input left after the end is ignored, and later Feed calls return Done at once.
  return Result::Done;
}

}  // namespace tarn::gui
