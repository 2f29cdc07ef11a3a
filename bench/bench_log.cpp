// Cost of a log line: with no logging service (the channel must skip the formatting),
// against formatting the same line, and end to end through a service in another thread.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "log/Format.h"
#include "log/LogClient.h"
#include "log/LogWire.h"
#include "log/SubSystemLogClient.h"
#include "platform/Ipc.h"

namespace {

using namespace std::chrono_literals;

// Best time of several rounds, in nanoseconds per call.
template <class Body>
double NanosPerCall(int calls, Body body) {
  // The start value is larger than any real figure, so the first round always replaces it, and
  // each later round replaces it only when that round was faster.
  double best = 1e18;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    // The index reaches the body so the log calls below can pass it as the %d argument, which
    // gives each call a different value.
    for (int i = 0; i < calls; ++i) body(i);
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    // For example, 2,000,000 calls taking 40 ms in one round give 20 ns per call.
    best = std::min(best, spent.count() / calls);
  }
  return best;
}

// Takes every payload and gives the block back at once, as a quick service would.
class EchoService {
 public:
  // m_Socket stays empty when Bind yields nothing, and Start then returns false.
  explicit EchoService(const std::string& folder)
      : m_Socket(tarn::platform::CLocalDatagramReceiver::Bind(
            folder + "/" + tarn::core::CLogClient::kServiceSocketName)) {}
  // m_Stop is set before the join, and the thread waits at most 100 ms at a time, so the join ends
  // within about one wait.
  ~EchoService() {
    m_Stop = true;
    if (m_Thread.joinable()) m_Thread.join();
  }
  bool Start() {
    const auto datagram = m_Socket ? m_Socket->Receive(2000ms) : std::nullopt;
    if (!datagram) return false;
    std::vector<std::string> names(1);
    // Skips the first four bytes and splits the rest at zero bytes, stopping once four strings
    // exist. For example, "a\0r\0w\0" gives {"a", "r", "w", ""}.
    for (std::size_t i = 4; i < datagram->size() && names.size() <= 3; ++i) {
      if ((*datagram)[i]) names.back() += static_cast<char>((*datagram)[i]);
      else names.emplace_back();
    }
    // Only the second and third strings are used, as the read and write semaphore names.
    auto readEvent = tarn::platform::CNamedSemaphore::Open(names[1]);
    auto writeEvent = tarn::platform::CNamedSemaphore::Open(names[2]);
    if (!readEvent || !writeEvent) return false;
    // The semaphores move into the thread, so the thread owns them; mutable makes the captured
    // copies non-const.
    m_Thread = std::thread([this, read = std::move(*readEvent), write = std::move(*writeEvent)]() mutable {
      while (!m_Stop) {
        // Each signal on read is answered by one post on write. The 100 ms timeout lets the loop
        // see m_Stop.
        if (read.Wait(100ms) == tarn::platform::CNamedSemaphore::WaitResult::Signalled) write.Post();
      }
    });
    return true;
  }

 private:
  std::optional<tarn::platform::CLocalDatagramReceiver> m_Socket;
  // Atomic because the destructor writes it on the main thread while the echo thread reads it.
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;
};

}  // namespace

int main() {
  using namespace tarn;
  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created folder's path.
  char pattern[] = "/tmp/tarnbench.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  setenv("XDG_RUNTIME_DIR", pattern, 1);
  unsetenv("TARN_LOG_STDERR");

  const wchar_t* format = L"Loaded %s in %d ms";
  const wchar_t* file = L"images/scenes/scene_01.png";

  // Made while no socket is bound in the folder.
  core::CLogClient disabled(L"bench", true);
  core::CSubSystemLogClient quiet(L"core", &disabled);
  const double skipped = NanosPerCall(2000000, [&](int i) { quiet.LogFormat(core::Info, format, file, i); });
  std::size_t sink = 0;
  // Summing the sizes keeps each result in use, and main returns 1 if the sum stays 0.
  const double formatted = NanosPerCall(200000, [&](int i) { sink += misc::FormatW(format, file, i).size(); });
  const double record = NanosPerCall(200000, [&](int i) {
    sink += core::logwire::BuildRecord(core::logwire::LocalTimeNow(), L"core", core::Info, file).size();
  });

  // Stays 0 when the service does not start or the client is not enabled, so a printed 0 means
  // nothing was measured.
  double delivered = 0;
  {
    // Bound before the clients below and destroyed after them. Start, called after they are made,
    // waits up to two seconds for the client's first datagram.
    EchoService service(pattern);
    core::CLogClient enabled(L"bench", true);
    core::CSubSystemLogClient channel(L"core", &enabled);
    if (service.Start() && enabled.IsEnabled()) {
      delivered = NanosPerCall(20000, [&](int i) { channel.LogFormat(core::Info, format, file, i); });
    }
    // A client disabled during the run drops the figure.
    if (!enabled.IsEnabled()) delivered = 0;
  }
  std::filesystem::remove_all(pattern);

  std::printf("figure log_line_without_service %.1f ns\n", skipped);
  std::printf("figure format_line %.1f ns\n", formatted);
  std::printf("figure log_record_build %.1f ns\n", record);
  std::printf("figure log_line_through_service %.1f ns\n", delivered);
  // For example, 5 ns skipped against 250 ns formatted prints 0.0200.
  std::printf("ratio log_line_without_service_vs_format %.4f\n", skipped / formatted);
  return sink == 0 ? 1 : 0;
}
