#pragma once
// The process-wide client of the external logging service.
#include <atomic>
#include <cstdint>
#include <string>

namespace tarn::core {

class CLogClient {
 public:
  CLogClient(std::wstring project, bool connect);

  // Sends one record; false when the client is disabled or the send failed.
  bool Write(const wchar_t* channel, std::int32_t level, const wchar_t* text);
  bool IsEnabled() const { return m_Enabled.load(); }

 private:
  std::wstring m_Project;
  std::atomic<bool> m_Enabled{false};
};

// The process client, created on first use.
CLogClient& GetLogClient();

}  // namespace tarn::core
