/*
 * Named log channels pass each line on to the process log client. While a CLogReasonCapture exists
 * on the current thread, lines of Warning level and above are held in it instead; t_Capture points
 * to the innermost capture, and each capture keeps the one it replaced. A capture's destructor
 * re-logs whatever TakeReason did not take, through the channel that produced it. Each channel is
 * made once by its GetLog and never freed.
 */
#include "log/SubSystemLogClient.h"

#include "log/LogClient.h"
#include "platform/Text.h"

namespace tarn::core {
namespace {

thread_local CLogReasonCapture* t_Capture = nullptr;

// Warning and higher are held while a capture exists; Info always passes through.
bool IsHeld(int level) { return level >= static_cast<int>(LogLevel::Warning) && t_Capture; }

}  // namespace

CSubSystemLogClient::CSubSystemLogClient(std::wstring name, CLogClient* client)
    : m_Name(std::move(name)), m_Client(client) {}

void CSubSystemLogClient::LogString(int level, const std::wstring& text) { LogString(level, text.c_str()); }

void CSubSystemLogClient::LogString(int level, const std::string& text) { LogString(level, text.c_str()); }

void CSubSystemLogClient::LogStringOnce(int level, const std::wstring& text) {
  {
    const std::lock_guard<std::mutex> lock(m_SaidMutex);
    // Inserting a duplicate returns false, so each distinct text is logged only the first time it
    // is seen, whatever its level. The lock is released before logging.
    if (!m_Said.insert(text).second) return;
  }
  LogString(level, text);
}

void CSubSystemLogClient::LogString(int level, const char* text) {
  // The UTF-8 text is converted only when something will take the line.
  if (IsListening(level)) LogString(level, platform::Utf8ToWide(text ? text : "").c_str());
}

void CSubSystemLogClient::LogString(int level, const wchar_t* text) {
  if (IsHeld(level))
    t_Capture->Hold(*this, level, text ? text : L"");
  else if (m_Client)
    m_Client->Write(m_Name.c_str(), level, text ? text : L"");
}

bool CSubSystemLogClient::IsListening() const { return m_Client && m_Client->IsListening(); }
bool CSubSystemLogClient::IsListening(int level) const {
  // A held line counts as heard even when the client is disabled, so the narrow overload still
  // converts it.
  return IsHeld(level) || (m_Client && m_Client->IsListening(level));
}

CLogReasonCapture::CLogReasonCapture() : m_Outer(t_Capture) { t_Capture = this; }

CLogReasonCapture::~CLogReasonCapture() {
  // The outer capture is restored first, so that the re-logged lines go to it or to the client
  // rather than back into m_Held while it is being iterated.
  t_Capture = m_Outer;
  for (const Held& held : m_Held) held.channel->LogString(held.level, held.text);
}

void CLogReasonCapture::Hold(CSubSystemLogClient& channel, int level, std::wstring text) {
  m_Held.push_back({&channel, level, std::move(text)});
}

std::wstring CLogReasonCapture::TakeReason() {
  std::wstring reason;
  // For example, the held texts "a" and "b" give "a; b".
  for (const Held& held : m_Held) reason += (reason.empty() ? L"" : L"; ") + held.text;
  m_Held.clear();
  return reason;
}

void LogPlatformLine(platform::LogChannel channel, platform::LogLevel level, const std::string& text) {
  // Graphics lines go to the graphics channel and every other channel goes to core.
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

// The function-local static creates each channel on the first call to its GetLog.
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
