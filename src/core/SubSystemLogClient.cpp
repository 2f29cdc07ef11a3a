/*
 * Writes text to a shared log client under a channel name, turning narrow text from UTF-8 into
 * wide text first. LogStringOnce drops text a channel has already been given. The macro at the end
 * gives each namespace a GetLog that makes its channel on the first call. LogPlatformLine sends
 * graphics lines to the graphics channel and all others to core.
 */
#include "core/SubSystemLogClient.h"

#include "core/LogClient.h"
#include "platform/Text.h"

namespace tarn::core {

CSubSystemLogClient::CSubSystemLogClient(std::wstring name, CLogClient* client)
    : m_Name(std::move(name)), m_Client(client) {}

void CSubSystemLogClient::LogString(int level, const std::wstring& text) { LogString(level, text.c_str()); }

void CSubSystemLogClient::LogString(int level, const std::string& text) { LogString(level, text.c_str()); }

void CSubSystemLogClient::LogStringOnce(int level, const std::wstring& text) {
  {
    // The set is tested and filled under the lock, but the write comes after the lock is released.
    // Text is remembered on its first call whatever its level, so a repeat at another level is
    // dropped too.
    const std::lock_guard<std::mutex> lock(m_SaidMutex);
    if (!m_Said.insert(text).second) return;
  }
  LogString(level, text);
}

void CSubSystemLogClient::LogString(int level, const char* text) {
  // The level is tested before converting, so unheard text costs no conversion; the wide overload
  // writes without this test.
  if (IsListening(level)) LogString(level, platform::Utf8ToWide(text ? text : "").c_str());
}

void CSubSystemLogClient::LogString(int level, const wchar_t* text) {
  // Null text is written as an empty string; without a client nothing is written.
  if (m_Client) m_Client->Write(m_Name.c_str(), level, text ? text : L"");
}

bool CSubSystemLogClient::IsListening() const { return m_Client && m_Client->IsListening(); }
bool CSubSystemLogClient::IsListening(int level) const { return m_Client && m_Client->IsListening(level); }

void LogPlatformLine(platform::LogChannel channel, platform::LogLevel level, const std::string& text) {
  CSubSystemLogClient& log = channel == platform::LogChannel::Graphics ? graphics::GetLog() : GetLog();
  log.LogString(level, text);
}

}  // namespace tarn::core

namespace {

// Channels live until the process ends, like the client they write to.
tarn::core::CSubSystemLogClient& Channel(const wchar_t* name) {
  return *new tarn::core::CSubSystemLogClient(name, &tarn::core::GetLogClient());
}

}  // namespace

// The function-local static makes each channel once, on the first call, and Channel never deletes
// it.
#define TARN_LOG_CHANNEL(ns, name)              \
  namespace ns {                                \
  core::CSubSystemLogClient& GetLog() {         \
    static auto& channel = Channel(name);       \
    return channel;                             \
  }                                             \
  }

namespace tarn {
TARN_LOG_CHANNEL(core, L"core")
TARN_LOG_CHANNEL(graphics, L"graphics")
TARN_LOG_CHANNEL(gui, L"gui")
TARN_LOG_CHANNEL(lua, L"lua")
TARN_LOG_CHANNEL(misc, L"misc")
}  // namespace tarn
