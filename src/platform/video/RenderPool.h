#pragma once
// The worker threads of the software rasteriser: a fixed set of threads that run the
// jobs of one batch, joined by the calling thread when it waits for the batch's end.
// Each thread first takes the jobs of its own share of the batch, the same share batch
// after batch, so that a tile's pixels stay in the cache of the processor that drew
// them last; then it helps with what is left of the others' shares.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarn::platform::video {

// Workers the rasteriser starts: TARN_RENDER_THREADS when it holds a number (0: the
// calling thread draws alone), else one less than the processors, at most 8.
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
  // threads (thread numbers in [0, Threads())); thread k's share is the k-th of
  // Threads() runs of indices. Start hands it to the workers and returns; Finish has
  // the calling thread take what is left and returns when all calls have returned.
  // `job` lives until then, and the next batch starts after it.
  void Start(int count, const std::function<void(int index, int thread)>& job);
  void Finish();
  // With workers, whether they have taken and finished every job of the last batch.
  bool Done() const { return busy_.load() == 0; }
  // The first index of thread k's share of a batch of `count` jobs; the share ends where
  // thread k + 1's starts.
  int ShareStart(int k, int count) const {
    return static_cast<int>(static_cast<std::int64_t>(count) * k / Threads());
  }

 private:
  void Work(int thread);
  void TakeJobs(int thread);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::atomic<std::uint64_t> batch_{0};  // changed under the mutex
  bool stopping_ = false;
  std::atomic<int> busy_{0};  // changed under the mutex
  const std::function<void(int, int)>* job_ = nullptr;
  // The share of a thread: the next index to take and the end.
  struct alignas(64) Share {
    std::atomic<int> next{0};
    int end = 0;
  };
  std::vector<Share> shares_;
};

}  // namespace tarn::platform::video
