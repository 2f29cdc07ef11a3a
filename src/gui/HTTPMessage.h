#pragma once
// The HTTP/1.1 text of the clients: the request target taken from a URL, the request
// itself, the response head and a chunked-body decoder. Everything here is bounded:
// response heads, their lines, chunk-size lines and bodies have fixed maxima.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn::gui {

constexpr std::size_t kMaxResponseHead = 64 * 1024;
constexpr std::size_t kMaxHeaderLine = 8 * 1024;
constexpr std::uint64_t kMaxResponseBody = 64ull * 1024 * 1024;

struct HTTPTarget {
  std::wstring Host;  // upper-cased
  int Port = 80;
  std::wstring Path = L"/";
  // False when the path holds a control character (CR and LF would inject header lines).
  bool Valid = true;
  // The URL asks for https, which this client cannot speak: it must not go out in the clear.
  bool Secure = false;
};

// Secure when the scheme before the first "://" is https (in any case). Host: the
// letters, digits, "-" and "." after the first "://" (from the start without one); then
// ":" and digits give the port; the rest is the path with blanks as "%20" and backslashes
// as "/", "/" when empty.
HTTPTarget ParseHTTPUrl(std::wstring_view url);

// The request up to and including its empty line, in UTF-8: GET when postLength is 0,
// else POST announcing a body of postLength bytes.
std::string BuildHTTPRequestHead(const HTTPTarget& target, std::size_t postLength);

struct HTTPResponseHead {
  int Status = 0;
  bool Chunked = false;
  bool HasLength = false;
  std::uint64_t Length = 0;
  // A Content-Length of digits only that announces more than kMaxResponseBody.
  bool TooLarge = false;
};

// Parses a complete head (status line and header lines up to the empty line). False for a
// status line that is not "HTTP/1.x NNN", a malformed, conflicting or too large (TooLarge set)
// Content-Length, or a transfer coding other than chunked.
bool ParseHTTPResponseHead(std::string_view head, HTTPResponseHead& out);

// Decodes a chunked body fed in pieces of any size. Every chunk length is checked: hex
// digits only, the running total within kMaxResponseBody, CRLF after each chunk.
class CChunkedDecoder {
 public:
  enum class Result { NeedMore, Done, Error };
  // Appends the decoded bytes to body; bytes after the end of the body are ignored.
  Result Feed(std::string_view input, std::string& body);

 private:
  enum class Stage { Size, Data, DataEnd, Trailer, Done };
  Result ReadLine(std::string_view& input, std::string& line, bool& complete);
  bool TakeSize();

  Stage m_Stage = Stage::Size;
  std::string m_Line;
  std::uint64_t m_Left = 0;
  std::uint64_t m_Total = 0;
  std::size_t m_TrailerBytes = 0;
};

}  // namespace tarn::gui
