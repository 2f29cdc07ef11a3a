// How many workers the rasteriser starts, and the pool running batches with some of them.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/LogSink.h"
#include "platform/Processors.h"
#include "platform/video/RenderPool.h"

namespace tarn::platform::video::test {
namespace {

// The lines that the platform layer logged while a test's sink was installed.
std::string g_Logged;
void Keep(LogChannel, LogLevel, const std::string& text) { g_Logged += text + "\n"; }

// Lets this thread, and the threads it starts, run on the first `processors` of the
// processors it may use; returns those, to be given back.
cpu_set_t KeepFirstProcessors(int processors) {
  cpu_set_t all, some;
  sched_getaffinity(0, sizeof all, &all);
  CPU_ZERO(&some);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu) {
    if (!CPU_ISSET(cpu, &all)) continue;
    CPU_SET(cpu, &some);
    ++taken;
  }
  sched_setaffinity(0, sizeof some, &some);
  return all;
}

// RenderThreads while this thread may run on the first `processors` processors only.
int WorkersOn(int processors) {
  const cpu_set_t all = KeepFirstProcessors(processors);
  const int workers = RenderThreads();
  sched_setaffinity(0, sizeof all, &all);
  return workers;
}

TEST(RenderThreads, FollowTheProcessorsThisProcessMayUse) {
  unsetenv("TARN_RENDER_THREADS");
  const int usable = UsableProcessors();
  EXPECT_EQ(WorkersOn(1), 0);
  if (usable >= 2) {
    EXPECT_EQ(WorkersOn(2), 0) << "a worker gains nothing on two processors";
  }
  if (usable >= 3) {
    EXPECT_EQ(WorkersOn(3), 2);
  }
  EXPECT_EQ(RenderThreads(), usable <= 2 ? 0 : std::min(usable - 1, kMostRenderWorkers));
}

TEST(RenderThreads, AskedForMoreThanTheMostDrawWithTheMostAndSaySo) {
  struct Case {
    const char* text;
    int workers;  // -1: the default
    bool logged;
  };
  const Case cases[] = {{"0", 0, false}, {"3", 3, false}, {"8", 8, false}, {"9", 8, true},
                        {"100", 8, true}, {"-2", -1, true}, {"four", -1, true}, {"99999999999999999999", -1, true}};
  unsetenv("TARN_RENDER_THREADS");
  const int byDefault = RenderThreads();
  SetLogSink(&Keep);
  for (const Case& c : cases) {
    setenv("TARN_RENDER_THREADS", c.text, 1);
    g_Logged.clear();
    const int workers = RenderThreads();
    EXPECT_EQ(workers, c.workers < 0 ? byDefault : c.workers) << c.text;
    EXPECT_EQ(g_Logged.find("TARN_RENDER_THREADS") != std::string::npos, c.logged) << c.text << ": " << g_Logged;
  }
  SetLogSink(nullptr);
  unsetenv("TARN_RENDER_THREADS");
}

TEST(UsableProcessors, CpuQuotasAreReadFromTheirFiles) {
  EXPECT_EQ(QuotaProcessors("max 100000\n"), 0.0);
  EXPECT_EQ(QuotaProcessors("150000 100000\n"), 1.5);
  EXPECT_EQ(QuotaProcessors("-1\n 100000\n"), 0.0);
  EXPECT_EQ(QuotaProcessors("200000\n 100000\n"), 2.0);
  EXPECT_EQ(QuotaProcessors(""), 0.0);
  EXPECT_GE(UsableProcessors(), 1);
}

TEST(RenderPool, EveryJobRunsOnceWhateverTheWorkersWoken) {
  RenderPool pool(3);
  std::vector<std::atomic<int>> runs(257);
  for (int round = 0; round < 200; ++round) {
    const int count = round % 2 == 0 ? 257 : round % 7;
    for (std::atomic<int>& r : runs) r = 0;
    std::atomic<bool> threadsInRange{true};
    if (round % 3 == 0) pool.Prepare();
    if (round % 9 == 0) pool.CallOff();
    pool.Run(count, round % 5, [&](int index, int thread) {
      ++runs[static_cast<std::size_t>(index)];
      if (thread < 0 || thread >= pool.Threads()) threadsInRange = false;
    });
    for (int i = 0; i < 257; ++i) ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), i < count ? 1 : 0) << round;
    EXPECT_TRUE(threadsInRange);
  }
}

TEST(RenderPool, JoinsItsWorkersWhenStoppedTheMomentABatchEnds) {
  // Workers woken for a batch that the calling thread finished alone, or ahead of one, are
  // still waking when the pool stops. Crowded onto two processors, some are put aside at every point
  // of that; none may sleep through the join, or this test never ends.
  const cpu_set_t all = KeepFirstProcessors(2);
  for (int round = 0; round < 20000; ++round) {
    RenderPool pool(4);
    std::atomic<int> runs{0};
    if (round % 2 == 0) pool.Prepare();
    pool.Run(1, 4, [&runs](int, int) { ++runs; });
    ASSERT_EQ(runs.load(), 1);
    // Workers woken for a batch that never comes look out for it when the pool stops.
    if (round % 3 == 0) pool.Prepare();
  }
  sched_setaffinity(0, sizeof all, &all);
}

}  // namespace
}  // namespace tarn::platform::video::test
