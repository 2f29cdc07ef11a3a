#pragma once
// The current user's HTTP proxy. On this platform it comes from the environment
// variable http_proxy (a URL such as "http://user:secret@proxy:3128/"): when it is set
// the proxy counts as enabled and its host and port form the proxy server list.
#include <string>
#include <string_view>

namespace tarn::misc {

struct ProxySettings {
  bool Enable = false;
  std::wstring Host;
  int Port = 80;
};

// Reads http_proxy; false when it is unset or empty or names no usable HTTP proxy (the
// settings keep what they held then, except Enable once a value was found).
bool GetProxySettings(ProxySettings& settings);

// The proxy server list ("host:port", or entries "protocol=host:port" joined by ";")
// that a proxy URL stands for: the scheme, any user information and any path dropped.
std::wstring ProxyServerFromUrl(std::wstring_view url);

// Picks the HTTP proxy of a server list: the first entry that parses and whose protocol
// is empty or exactly "http" sets Host and Port; false (settings unchanged) when none does.
bool ApplyProxyServerList(std::wstring_view list, ProxySettings& settings);

// One entry "[protocol=]host[:port]". The port is read only when the colon has text
// after it (its leading digits, 0 when none); otherwise port keeps its value. False
// when the host is empty.
bool ParseProxyServer(std::wstring_view entry, std::wstring& protocol, std::wstring& host,
                      int& port);

}  // namespace tarn::misc
