#pragma once
// Every log line written while a CollectedLog lives, whatever level standard error shows:
// that level is read once, by whichever test of the program logs first.
#include <cstdint>
#include <string>

#include "log/LogClient.h"
#include "platform/Text.h"

namespace tarn::test {

class CollectedLog {
 public:
  CollectedLog() {
    core::GetLogClient().SetCollector(
        [this](const std::wstring& channel, std::int32_t level, const std::wstring& text) {
          m_Text += "[" + platform::WideToUtf8(channel) + " " + std::to_string(level) + "] " +
                    platform::WideToUtf8(text) + "\n";
        });
  }
  ~CollectedLog() { core::GetLogClient().SetCollector(nullptr); }
  CollectedLog(const CollectedLog&) = delete;
  CollectedLog& operator=(const CollectedLog&) = delete;

  // The lines so far, each as "[channel level] text" and a line break.
  const std::string& Text() const { return m_Text; }
  void Clear() { m_Text.clear(); }

 private:
  std::string m_Text;
};

}  // namespace tarn::test
