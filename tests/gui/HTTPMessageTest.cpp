/*
 * Checks the HTTP helpers with no socket involved. ParseHTTPUrl turns a wide URL into a target
 * with an upper-cased host, a port, an escaped path and the Valid and Secure flags.
 * BuildHTTPRequestHead turns that target into a request head. ParseHTTPResponseHead fills an
 * HTTPResponseHead from a complete head. CChunkedDecoder decodes a chunked body fed in pieces.
 * Each test is table-driven and streams the input into the assertion message, so a failure names
 * its case.
 */
#include <gtest/gtest.h>

#include "gui/HTTPMessage.h"

namespace tarn::gui {
namespace {

TEST(HTTPMessage, UrlGivesUpperCaseHostPortAndEscapedPath) {
  struct Case {
    const wchar_t* url;
    const wchar_t* host;
    int port;
    const wchar_t* path;
    bool valid;
  };
  // A port too large to read still ends as 1000000 and stays valid. A path with CR LF keeps those
  // bytes but clears Valid, so a caller can refuse it before anything is sent.
  const Case cases[] = {
      {L"http://www.some-host.com:8080/a b\\c.txt", L"WWW.SOME-HOST.COM", 8080, L"/a%20b/c.txt",
       true},
      {L"host.org", L"HOST.ORG", 80, L"/", true},
      {L"http://h:/x?y=1", L"H", 80, L"/x?y=1", true},
      {L"http://h:99999999999/", L"H", 1000000, L"/", true},
      {L"http://h/a\r\nX-Injected: 1", L"H", 80, L"/a\r\nX-Injected:%201", false},
  };
  for (const Case& c : cases) {
    const HTTPTarget target = ParseHTTPUrl(c.url);
    EXPECT_EQ(target.Host, c.host) << c.url;
    EXPECT_EQ(target.Port, c.port) << c.url;
    EXPECT_EQ(target.Path, c.path) << c.url;
    EXPECT_EQ(target.Valid, c.valid) << c.url;
  }
  EXPECT_TRUE(ParseHTTPUrl(L"https://h/").Secure);
  EXPECT_TRUE(ParseHTTPUrl(L"HTTPS://h:443/").Secure);
  EXPECT_FALSE(ParseHTTPUrl(L"http://h/https://x").Secure);
  EXPECT_FALSE(ParseHTTPUrl(L"h/https://x").Secure);
}

TEST(HTTPMessage, GetAndPostRequests) {
  const HTTPTarget target = ParseHTTPUrl(L"http://h:81/p");
  // A body length of 0 gives a GET. The request line carries the absolute upper-cased URL with its
  // port, while Host carries the host alone.
  const std::string get = BuildHTTPRequestHead(target, 0);
  EXPECT_EQ(get.substr(0, get.find("\r\n")), "GET HTTP://H:81/p HTTP/1.1");
  EXPECT_NE(get.find("\r\nHost: H\r\n"), std::string::npos);
  EXPECT_EQ(get.find("Content-Length"), std::string::npos);
  EXPECT_EQ(get.substr(get.size() - 4), "\r\n\r\n");

  // A nonzero length gives a POST with Content-Length. The form Content-Type is the last header:
  // its suffix is 2 + 14 + 33 + 4 = 53 bytes.
  const std::string post = BuildHTTPRequestHead(target, 4);
  EXPECT_EQ(post.substr(0, 5), "POST ");
  EXPECT_NE(post.find("\r\nContent-Length: 4\r\n"), std::string::npos);
  EXPECT_EQ(post.substr(post.size() - 53),
            "\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n");
}

TEST(HTTPMessage, ResponseHeads) {
  struct Case {
    const char* head;
    bool ok;
    int status;
    bool chunked;
    bool hasLength;
    unsigned long long length;
  };
  // Header names match in any case and values are trimmed. Refused: duplicate or negative lengths,
  // a length that overflows, any encoding list other than plain chunked, a status line not
  // starting with HTTP, and a status that is not all digits.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 600\r\n\r\n", true, 200, false, true, 600},
      {"HTTP/1.0 204 No Content\r\n\r\n", true, 204, false, false, 0},
      {"HTTP/1.1 200 OK\r\ncontent-length:  12 \r\n\r\n", true, 200, false, true, 12},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", true, 200, true, false, 0},
      {"HTTP/1.1 200\r\n\r\n", true, 200, false, false, 0},
      {"HTTP/1.1 301 Moved\r\nLocation: /x\r\n\r\n", true, 301, false, false, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", false, 0, false, false,
       0},
      {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, 0, false, false, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", false, 0, false, false,
       0},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", false, 0, false, false, 0},
      {"ICY 200 OK\r\n\r\n", false, 0, false, false, 0},
      {"HTTP/1.1 2x0 OK\r\n\r\n", false, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    HTTPResponseHead head;
    ASSERT_EQ(ParseHTTPResponseHead(c.head, head), c.ok) << c.head;
    // TooLarge is set for the overflowing length even though parsing fails, which lets callers
    // tell a too large body from a malformed head.
    EXPECT_EQ(head.TooLarge, std::string(c.head).find("99999999999999") != std::string::npos)
        << c.head;
    // After a failed parse only TooLarge is checked; the other fields are left unexamined.
    if (!c.ok) continue;
    EXPECT_EQ(head.Status, c.status) << c.head;
    EXPECT_EQ(head.Chunked, c.chunked) << c.head;
    EXPECT_EQ(head.HasLength, c.hasLength) << c.head;
    EXPECT_EQ(head.Length, c.length) << c.head;
  }
}

TEST(HTTPMessage, ChunkedBodyDecodesFromPiecesOfAnySize) {
  // Covers a chunk extension, a 14-byte chunk (E) that carries CR LF inside its data (3 + 4 + 7
  // bytes), a trailer line after the zero chunk, and bytes past the end that must not reach the
  // body.
  const std::string wire =
      "4;ext=1\r\nWiki\r\n5\r\npedia\r\nE\r\n in\r\n\r\nchunks.\r\n0\r\nX-T: 1\r\n\r\nextra";
  // Pieces of 1 and 3 bytes split the size lines, data and CR LFs at many places; the whole wire
  // checks that a single call stops at the end.
  for (std::size_t piece : {std::size_t{1}, std::size_t{3}, wire.size()}) {
    CChunkedDecoder decoder;
    std::string body;
    CChunkedDecoder::Result result = CChunkedDecoder::Result::NeedMore;
    // Feeding stops once the result leaves NeedMore, so with small pieces "extra" is never fed.
    for (std::size_t at = 0; at < wire.size() && result == CChunkedDecoder::Result::NeedMore;
         at += piece)
      result = decoder.Feed(std::string_view(wire).substr(at, piece), body);
    EXPECT_EQ(result, CChunkedDecoder::Result::Done) << piece;
    EXPECT_EQ(body, "Wikipedia in\r\n\r\nchunks.") << piece;
  }
}

TEST(HTTPMessage, ChunkedBodyRefusesBadLengths) {
  const char* const bad[] = {
      "zz\r\n",                    // not hex
      "\r\n",                      // no length
      "3\r\nabcd\r\n",             // data longer than announced
      "FFFFFFFFFFFFFFFFFFFF\r\n",  // overflows
      "4000001\r\n",               // above the body limit
  };
  for (const char* wire : bad) {
    CChunkedDecoder decoder;
    std::string body;
    const CChunkedDecoder::Result result = decoder.Feed(wire, body);
    EXPECT_EQ(result, CChunkedDecoder::Result::Error) << wire;
  }
  // A size line longer than kMaxHeaderLine is refused even though it holds only valid hex digits.
  CChunkedDecoder longLine;
  std::string body;
  EXPECT_EQ(longLine.Feed(std::string(kMaxHeaderLine + 1, '0'), body),
            CChunkedDecoder::Result::Error);
}

}  // namespace
}  // namespace tarn::gui
