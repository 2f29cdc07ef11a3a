#pragma once
// A named log channel ("core", "graphics", "gui", "lua", "misc").
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "log/Format.h"
#include "log/LogLevel.h"
#include "platform/LogSink.h"

namespace tarn::core {

class CLogClient;

class CSubSystemLogClient {
 public:
  CSubSystemLogClient(std::wstring name, CLogClient* client);

  const std::wstring& GetName() const { return m_Name; }

  // Narrow text is UTF-8; text stops at its first NUL.
  void LogString(int level, const std::wstring& text);
  void LogString(int level, const std::string& text);
  void LogString(int level, const wchar_t* text);
  void LogString(int level, const char* text);
  // Says a line only the first time this channel is given it: for mistakes in definitions
  // that are read again and again (a window loaded anew for every showing).
  void LogStringOnce(int level, const std::wstring& text);

  // printf-style lines (Windows semantics, see log/Format.h); not even formatted while
  // the line would go nowhere.
  template <class... Args>
  void LogFormat(int level, const wchar_t* format, const Args&... args) {
    if (IsListening(level)) LogString(level, misc::FormatW(format ? format : L"", args...));
  }
  template <class... Args>
  void LogFormat(int level, const char* format, const Args&... args) {
    if (IsListening(level)) LogString(level, misc::Format(format ? format : "", args...));
  }

  // Whether a line goes anywhere (a logging service listens or lines are mirrored).
  bool IsListening() const;
  bool IsListening(int level) const;

 private:
  std::wstring m_Name;
  CLogClient* m_Client;
  std::mutex m_SaidMutex;
  std::set<std::wstring> m_Said;
};

// While one lives on a thread, the warnings and errors logged on that thread are held instead
// of written: a caller that reports a failure itself gives them as its reason in its own line
// (TakeReason), so that one mistake makes one line. What it does not take is written when the
// capture ends.
class CLogReasonCapture {
 public:
  CLogReasonCapture();
  ~CLogReasonCapture();
  CLogReasonCapture(const CLogReasonCapture&) = delete;
  CLogReasonCapture& operator=(const CLogReasonCapture&) = delete;

  // The held lines, joined by "; "; they are not written.
  std::wstring TakeReason();
  void Hold(CSubSystemLogClient& channel, int level, std::wstring text);

 private:
  struct Held {
    CSubSystemLogClient* channel;
    int level;
    std::wstring text;
  };
  std::vector<Held> m_Held;
  CLogReasonCapture* m_Outer;
};

// The channel of the core namespace, created on first use and kept for the process.
CSubSystemLogClient& GetLog();

// The platform layer's log sink: each line goes to its channel.
void LogPlatformLine(platform::LogChannel channel, platform::LogLevel level, const std::string& text);

}  // namespace tarn::core

namespace tarn::graphics {
core::CSubSystemLogClient& GetLog();
}
namespace tarn::gui {
core::CSubSystemLogClient& GetLog();
}
namespace tarn::lua {
core::CSubSystemLogClient& GetLog();
}
namespace tarn::misc {
core::CSubSystemLogClient& GetLog();
}
