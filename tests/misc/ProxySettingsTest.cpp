/*
 * Tests the proxy parsing helpers. ApplyProxyServerList takes the http entry of a
 * semicolon-separated list into a ProxySettings, ParseProxyServer splits one entry,
 * ProxyServerFromUrl reduces a URL to host:port, and GetProxySettings reads the http_proxy
 * environment variable. The last test sets and unsets that variable, which is process-wide state.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include "misc/ProxySettings.h"

namespace tarn::misc {
namespace {

TEST(ProxySettings, PicksTheHttpEntryOfAServerList) {
  struct Case {
    const wchar_t* list;
    bool found;
    const wchar_t* host;
    int port;
  };
  // Each case starts with Host "old" and the default Port, which the unmatched cases expect to
  // stay 80. "=:80" has an empty protocol and is not taken, a bare "p:3128" is taken, and a
  // non-numeric port gives 0.
  const Case cases[] = {
      {L"ftp=f:21;http=p:8080;https=s:443", true, L"p", 8080},
      {L"p:3128", true, L"p", 3128},
      {L"=:80", false, L"old", 80},
      {L"ftp=f:21", false, L"old", 80},
      {L"http=p", true, L"p", 80},            // no port: the one held before stays
      {L"http=p:", true, L"p", 80},           // nothing after the colon: likewise
      {L"http=p:x1", true, L"p", 0},          // no leading digits
      {L"HTTP=p:1;http=q:2", true, L"q", 2},  // the protocol is compared exactly
      {L"", false, L"old", 80},
  };
  for (const Case& c : cases) {
    ProxySettings settings;
    settings.Host = L"old";
    // A false result must leave both Host and Port untouched.
    EXPECT_EQ(ApplyProxyServerList(c.list, settings), c.found) << c.list;
    EXPECT_EQ(settings.Host, c.host) << c.list;
    EXPECT_EQ(settings.Port, c.port) << c.list;
  }
}

TEST(ProxySettings, ParseProxyServerSplitsProtocolHostAndPort) {
  std::wstring protocol, host;
  int port = 80;
  ASSERT_TRUE(ParseProxyServer(L"http=proxy:8080", protocol, host, port));
  EXPECT_EQ(protocol, L"http");
  EXPECT_EQ(host, L"proxy");
  EXPECT_EQ(port, 8080);
  protocol.clear();
  // The protocol is cleared first, so the empty result shows that an entry without '=' yields an
  // empty protocol rather than keeping "http". The over-long port stops at 1000000.
  ASSERT_TRUE(ParseProxyServer(L"proxy:99999999999999", protocol, host, port));
  EXPECT_EQ(protocol, L"");
  EXPECT_EQ(port, 1000000);  // saturates instead of overflowing
}

TEST(ProxySettings, ServerListFromProxyUrl) {
  // Scheme and path are dropped whatever the scheme. With "user:pa@ss@proxy" the host begins after
  // the last '@'.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"http://proxy.local:3128/", L"proxy.local:3128"},
      {L"http://user:pa@ss@proxy:8080/path", L"proxy:8080"},
      {L"proxy:81", L"proxy:81"},
      {L"socks5://s:1080", L"s:1080"},
  };
  for (const auto& [url, list] : cases) EXPECT_EQ(ProxyServerFromUrl(url), list) << url;
}

TEST(ProxySettings, ComesFromTheHttpProxyVariable) {
  ProxySettings settings;
  // With the variable unset, the call fails and Enable stays false.
  unsetenv("http_proxy");
  EXPECT_FALSE(GetProxySettings(settings));
  EXPECT_FALSE(settings.Enable);

  setenv("http_proxy", "http://cache.example:3128", 1);
  ASSERT_TRUE(GetProxySettings(settings));
  EXPECT_TRUE(settings.Enable);
  EXPECT_EQ(settings.Host, L"cache.example");
  EXPECT_EQ(settings.Port, 3128);

  // A fresh object is used so that the Host left by the previous success cannot mask an empty
  // result.
  ProxySettings empty;
  setenv("http_proxy", "http://:3128", 1);
  EXPECT_FALSE(GetProxySettings(empty));
  EXPECT_EQ(empty.Host, L"");
  // Unset again so no later test inherits the variable.
  unsetenv("http_proxy");
}

}  // namespace
}  // namespace tarn::misc
