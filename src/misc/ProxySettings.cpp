#include "misc/ProxySettings.h"

#include <cstdlib>

#include "platform/Text.h"

namespace tarn::misc {

namespace {

// Leading decimal digits, saturating well above any port number.
int LeadingNumber(std::wstring_view text) {
  long value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') break;
    value = value * 10 + (c - L'0');
    if (value > 1000000) value = 1000000;
  }
  return static_cast<int>(value);
}

}  // namespace

bool ParseProxyServer(std::wstring_view entry, std::wstring& protocol, std::wstring& host,
                      int& port) {
  const std::size_t equals = entry.find(L'=');
  const std::size_t colon = entry.find(L':');
  std::size_t start = 0;
  if (equals != std::wstring_view::npos) {
    protocol = std::wstring(entry.substr(0, equals));
    start = equals + 1;
  }
  std::size_t end = entry.size();
  if (colon != std::wstring_view::npos) {
    end = colon;
    if (colon + 1 < entry.size()) port = LeadingNumber(entry.substr(colon + 1));
  }
  if (start >= end) return false;
  host = std::wstring(entry.substr(start, end - start));
  return true;
}

bool ApplyProxyServerList(std::wstring_view list, ProxySettings& settings) {
  while (true) {
    const std::size_t semicolon = list.find(L';');
    const std::wstring_view entry = list.substr(0, semicolon);
    std::wstring protocol, host;
    int port = settings.Port;
    if (ParseProxyServer(entry, protocol, host, port) &&
        (protocol.empty() || protocol == L"http")) {
      settings.Host = host;
      settings.Port = port;
      return true;
    }
    if (semicolon == std::wstring_view::npos) return false;
    list.remove_prefix(semicolon + 1);
  }
}

std::wstring ProxyServerFromUrl(std::wstring_view url) {
  const std::size_t scheme = url.find(L"://");
  if (scheme != std::wstring_view::npos) url.remove_prefix(scheme + 3);
  url = url.substr(0, url.find(L'/'));
  const std::size_t at = url.rfind(L'@');
  if (at != std::wstring_view::npos) url.remove_prefix(at + 1);
  return std::wstring(url);
}

bool GetProxySettings(ProxySettings& settings) {
  const char* value = std::getenv("http_proxy");
  if (value == nullptr || *value == '\0') return false;
  settings.Enable = true;
  return ApplyProxyServerList(ProxyServerFromUrl(platform::Utf8ToWide(value)), settings);
}

}  // namespace tarn::misc
