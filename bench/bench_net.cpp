// How long a script's asynchronous HTTP post holds the main thread, by the size of its
// body, and how long an abort of a large post in progress holds it: both must stay within
// one frame (16.7 ms at 60 frames a second) whatever the size.
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bindings/EngineApi.h"
#include "lua/Lua.h"
#include "support/LoopbackServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;
constexpr int kLargeMegabytes = 32;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A peer that takes every byte and never answers, for any number of requests.
void Drain(int fd, tarn::test::LoopbackServer&) {
  char block[65536];
  while (recv(fd, block, sizeof block, 0) > 0) {
  }
}

// One plain copy of that many megabytes into fresh memory (small pages, each faulted in),
// measured on the same machine at the same time: what taking a script's string as a
// standard string costs.
double CopyMilliseconds(int megabytes) {
  const std::string source(static_cast<std::size_t>(megabytes) << 20, 'x');
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    const Clock::time_point start = Clock::now();
    std::string copy(source);
    benchmark::DoNotOptimize(copy.data());
    best = std::min(best, Milliseconds(Clock::now() - start));
  }
  return best;
}

class PostBench {
 public:
  explicit PostBench(int port) : m_Host(std::make_unique<tarn::lua::CLua>(L"bench_net", false)) {
    tarn::bindings::BindEngineApi(*m_Host);
    m_Url = "http://127.0.0.1:" + std::to_string(port) + "/upload";
    Run("client = tarn.gui.CreateHTTPClient('bench', false) held = tarn.gui.CWidgetPtrT(client)");
  }
  ~PostBench() { Run("client.Abort() held = nil client = nil collectgarbage()"); }

  // The least time of several rounds that the script's Post call of a body of that many
  // megabytes takes; each post is aborted (untimed) before the next.
  double PostMilliseconds(int megabytes) {
    Run("data = string.rep('x', " + std::to_string(megabytes) + " * 1048576)");
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      best = std::min(best, Timed("client.Post('" + m_Url + "', data, '/tmp/bench_net.out', true)"));
      Run("client.Abort()");
    }
    return best;
  }

  // The longest that Abort took, called while a large body is going out.
  double AbortMilliseconds() {
    Run("data = string.rep('x', " + std::to_string(kLargeMegabytes) + " * 1048576)");
    double worst = 0;
    for (int round = 0; round < kRounds; ++round) {
      Run("client.Post('" + m_Url + "', data, '/tmp/bench_net.out', true)");
      Run("while client.GetState() ~= tarn.gui.CBaseHTTPClient.StateTransferring do end");
      worst = std::max(worst, Timed("client.Abort()"));
    }
    return worst;
  }

 private:
  void Run(const std::string& code) {
    if (!m_Host->Run(code)) std::fprintf(stderr, "bench_net: the chunk failed: %s\n", code.c_str());
  }
  double Timed(const std::string& code) {
    const Clock::time_point start = Clock::now();
    Run(code);
    return Milliseconds(Clock::now() - start);
  }

  std::unique_ptr<tarn::lua::CLua> m_Host;
  std::string m_Url;
};

}  // namespace

int main() {
  tarn::test::LoopbackServer server(Drain, 4 * kRounds);
  double small = 0, large = 0, abort = 0;
  const double copy = CopyMilliseconds(kLargeMegabytes);
  {
    PostBench bench(server.Port());
    small = bench.PostMilliseconds(1);
    large = bench.PostMilliseconds(kLargeMegabytes);
    abort = bench.AbortMilliseconds();
  }
  server.Stop();
  std::printf("figure http_post_main_thread_1mb %.3f ms\n", small);
  std::printf("figure http_post_main_thread_%dmb %.3f ms\n", kLargeMegabytes, large);
  std::printf("figure http_post_main_thread_per_mb %.3f ms\n", large / kLargeMegabytes);
  std::printf("figure http_abort_during_%dmb_post %.3f ms\n", kLargeMegabytes, abort);
  std::printf("figure copy_%dmb %.3f ms\n", kLargeMegabytes, copy);
  std::printf("ratio http_post_main_thread_to_one_copy %.2f\n", large / copy);
  return 0;
}
