#include "platform/video/RenderPool.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace tarn::platform::video {

int RenderThreads() {
  constexpr long kMostWorkers = 64;
  if (const char* text = std::getenv("TARN_RENDER_THREADS"); text != nullptr && *text != '\0') {
    char* end = nullptr;
    errno = 0;
    const long wanted = std::strtol(text, &end, 10);
    if (*end == '\0' && errno == 0) return static_cast<int>(std::clamp(wanted, 0L, kMostWorkers));
  }
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(processors - 1, 0, 8);
}

RenderPool::RenderPool(int workers) : shares_(static_cast<std::size_t>(workers) + 1) {
  workers_.reserve(static_cast<std::size_t>(workers));
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this, i] { Work(i + 1); });
}

RenderPool::~RenderPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void RenderPool::Start(int count, const std::function<void(int, int)>& job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = &job;
    const int threads = Threads();
    for (int k = 0; k < threads; ++k) {
      Share& share = shares_[static_cast<std::size_t>(k)];
      share.next.store(ShareStart(k, count));
      share.end = ShareStart(k + 1, count);
    }
    busy_ = static_cast<int>(workers_.size());
    ++batch_;
  }
  wake_.notify_all();
}

void RenderPool::Finish() {
  TakeJobs(0);
  // The workers are on their last jobs: waiting for them by yielding is quicker than
  // being woken, as long as that takes no longer than a job or so.
  constexpr int kYields = 64;
  for (int i = 0; i < kYields && busy_.load() != 0; ++i) std::this_thread::yield();
  std::unique_lock<std::mutex> lock(mutex_);
  finished_.wait(lock, [this] { return busy_ == 0; });
  job_ = nullptr;
}

void RenderPool::TakeJobs(int thread) {
  const int threads = Threads();
  for (int k = 0; k < threads; ++k) {
    Share& share = shares_[static_cast<std::size_t>((thread + k) % threads)];
    for (int index = share.next.fetch_add(1); index < share.end; index = share.next.fetch_add(1)) {
      (*job_)(index, thread);
    }
  }
}

void RenderPool::Work(int thread) {
  std::uint64_t seen = 0;
  for (;;) {
    // The batches of one frame come close together: a worker looks out for the next
    // for a while before it sleeps.
    constexpr int kYields = 256;
    for (int i = 0; i < kYields && batch_.load() == seen; ++i) std::this_thread::yield();
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this, seen] { return stopping_ || batch_ != seen; });
      if (stopping_) return;
      seen = batch_;
    }
    TakeJobs(thread);
    std::lock_guard<std::mutex> lock(mutex_);
    if (--busy_ == 0) finished_.notify_one();
  }
}

}  // namespace tarn::platform::video
