/*
 * Write copies each record to stderr when the environment variable TARN_LOG_STDERR is exactly "1",
 * and returns the client's enabled flag. GetLogClient builds one client on first use and never
 * deletes it.
 */
#include "core/LogClient.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Text.h"

namespace tarn::core {
namespace {

bool MirrorToStderr() {
  const char* value = std::getenv("TARN_LOG_STDERR");
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace

CLogClient::CLogClient(std::wstring project, bool connect) : m_Project(std::move(project)) {}

bool CLogClient::Write(const wchar_t* channel, std::int32_t level, const wchar_t* text) {
  // Read once, on the first Write.
  static const bool mirror = MirrorToStderr();
  if (mirror) {
    std::fprintf(stderr, "[%s %d] %s\n", platform::WideToUtf8(channel).c_str(), level,
                 platform::WideToUtf8(text).c_str());
  }
  return m_Enabled.load();
}

CLogClient& GetLogClient() {
  static CLogClient* client = new CLogClient(L"untitled_project", true);
  return *client;
}

}  // namespace tarn::core
