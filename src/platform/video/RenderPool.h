#pragma once
// The worker threads of the software rasteriser: a fixed set of threads that help the
// calling thread with the jobs of one batch. Each thread first takes the jobs of its own
// share of the batch, the same share batch after batch, so that a tile's pixels stay in
// the cache of the processor that drew them last; then it helps with what is left of
// the others' shares. A batch wakes only as many workers as its jobs are worth; idle
// workers sleep.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace tarn::platform::video {

// The most workers the rasteriser starts.
constexpr int kMostRenderWorkers = 8;

// Workers the rasteriser starts: TARN_RENDER_THREADS when it holds a number (0: the
// calling thread draws alone; more than kMostRenderWorkers is lowered to that, with a log
// line), else none on one or two usable processors (UsableProcessors) and one less than
// them otherwise, at most kMostRenderWorkers.
int RenderThreads();

class RenderPool {
 public:
  explicit RenderPool(int workers);
  // Joins every worker.
  ~RenderPool();
  RenderPool(const RenderPool&) = delete;
  RenderPool& operator=(const RenderPool&) = delete;

  // The workers and the calling thread.
  int Threads() const { return static_cast<int>(workers_.size()) + 1; }
  // A batch calls job(index, thread) once for every index in [0, count), spread over the
  // calling thread and at most `helpers` workers (thread numbers in [0, Threads())); thread
  // k's share is the k-th of Threads() runs of indices. Run returns once all calls have
  // returned; the calling thread takes jobs too. With `more`, the workers look out for the
  // next batch afterwards as after Prepare: the calling thread starts it soon.
  void Run(int count, int helpers, const std::function<void(int index, int thread)>& job, bool more = false);
  // Wakes every sleeping worker to look out for a batch that the calling thread will start
  // soon, for at most kPreparedSpin: waking a thread can take longer than the work the
  // calling thread does before that batch, which it then overlaps.
  void Prepare();
  // Workers woken by Prepare go back to sleep: the batch is not coming after all.
  void CallOff();
  // The first index of thread k's share of a batch of `count` jobs; the share ends where
  // thread k + 1's starts.
  int ShareStart(int k, int count) const {
    return static_cast<int>(static_cast<std::int64_t>(count) * k / Threads());
  }

 private:
  void Work(int thread);
  void TakeJobs(int thread);

  std::vector<std::thread> workers_;
  // Bumped by every batch and at the end; workers sleep on it.
  std::atomic<std::uint32_t> batch_{0};
  std::atomic<int> sleepers_{0};
  // Workers still wanted by the batch: a worker that takes one of them joins it.
  std::atomic<int> tickets_{0};
  // Workers of the batch not yet done; the calling thread sleeps on it.
  std::atomic<std::uint32_t> busy_{0};
  std::atomic<bool> stopping_{false};
  // Set by Prepare until the next batch: the workers look out for that batch longer.
  std::atomic<bool> prepared_{false};
  const std::function<void(int, int)>* job_ = nullptr;
  // The share of a thread: the next index to take and the end.
  struct alignas(64) Share {
    std::atomic<int> next{0};
    int end = 0;
  };
  std::vector<Share> shares_;
};

}  // namespace tarn::platform::video
