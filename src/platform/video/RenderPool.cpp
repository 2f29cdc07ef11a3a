#include "platform/video/RenderPool.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/LogSink.h"
#include "platform/Processors.h"
#include "platform/Switches.h"

namespace tarn::platform::video {
namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "a futex word is a plain 32-bit integer");

void Futex(const std::atomic<std::uint32_t>& word, int operation, std::uint32_t value) {
  syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(&word), operation | FUTEX_PRIVATE_FLAG, value, nullptr,
          nullptr, 0);
}

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Workers look out for the next batch this long before they sleep, and after Prepare as
// long as the calling thread takes to bin a large recording. The calling thread waits for
// the workers' last jobs without sleeping for as long as a tile may take to draw: a
// sleeping thread can take some 50 to 100 microseconds to wake on a virtual machine.
constexpr auto kWorkerSpin = std::chrono::microseconds(5);
constexpr auto kPreparedSpin = std::chrono::microseconds(1000);
constexpr auto kFinishSpin = std::chrono::microseconds(200);

// Whether `word` changed from `seen` within `spin`, pausing between looks.
bool SpinWhile(const std::atomic<std::uint32_t>& word, std::uint32_t seen, std::chrono::microseconds spin) {
  const auto until = std::chrono::steady_clock::now() + spin;
  for (;;) {
    for (int i = 0; i < 32; ++i) {
      if (word.load(std::memory_order_acquire) != seen) return true;
      Pause();
    }
    if (std::chrono::steady_clock::now() > until) return false;
    // A thread that waits gives its processor to any other that is ready to run there, such
    // as the one drawing or binning what it waits for.
    sched_yield();
  }
}

// Sleeps until `word` no longer holds `seen`; `sleepers` counts the threads asleep on it.
void SleepWhile(const std::atomic<std::uint32_t>& word, std::uint32_t seen, std::atomic<int>* sleepers) {
  if (sleepers != nullptr) sleepers->fetch_add(1);
  while (word.load() == seen) Futex(word, FUTEX_WAIT, seen);
  if (sleepers != nullptr) sleepers->fetch_sub(1);
}

}  // namespace

int RenderThreads() {
  if (const char* text = ReadSwitch(Switch::RenderThreads); text != nullptr && *text != '\0') {
    char* end = nullptr;
    errno = 0;
    const long wanted = std::strtol(text, &end, 10);
    const bool number = *end == '\0' && errno == 0 && wanted >= 0;
    if (number && wanted <= kMostRenderWorkers) return static_cast<int>(wanted);
    if (number) {
      Log(LogChannel::Graphics, Warning,
          "TARN_RENDER_THREADS asks for " + std::to_string(wanted) + " render workers; " +
              std::to_string(kMostRenderWorkers) + " draw, the most there are");
      return kMostRenderWorkers;
    }
    Log(LogChannel::Graphics, Warning,
        std::string("TARN_RENDER_THREADS is \"") + text + "\", not a number of render workers from 0 to " +
            std::to_string(kMostRenderWorkers) + "; the default is used");
  }
  // Two processors gain nothing from a worker: the drawing thread keeps one of them busy,
  // and the sound mixer and the pacer share the other.
  const int usable = UsableProcessors();
  return usable <= 2 ? 0 : std::min(usable - 1, kMostRenderWorkers);
}

RenderPool::RenderPool(int workers) : shares_(static_cast<std::size_t>(workers) + 1) {
  workers_.reserve(static_cast<std::size_t>(workers));
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this, i] { Work(i + 1); });
}

RenderPool::~RenderPool() {
  stopping_ = true;
  batch_.fetch_add(1);
  Futex(batch_, FUTEX_WAKE, INT_MAX);
  for (std::thread& worker : workers_) worker.join();
}

void RenderPool::Run(int count, int helpers, const std::function<void(int, int)>& job, bool more) {
  helpers = std::clamp(helpers, 0, static_cast<int>(workers_.size()));
  job_ = &job;
  const int threads = Threads();
  for (int k = 0; k < threads; ++k) {
    Share& share = shares_[static_cast<std::size_t>(k)];
    share.next.store(ShareStart(k, count), std::memory_order_relaxed);
    share.end = ShareStart(k + 1, count);
  }
  if (helpers == 0) {
    CallOff();
  } else {
    prepared_.store(more, std::memory_order_relaxed);
    busy_.store(static_cast<std::uint32_t>(helpers));
    tickets_.store(helpers);
    batch_.fetch_add(1);
    if (sleepers_.load() > 0) Futex(batch_, FUTEX_WAKE, static_cast<std::uint32_t>(helpers));
  }
  TakeJobs(0);
  if (helpers > 0) {
    // Workers that have not joined yet are not needed any more.
    const int late = tickets_.exchange(0);
    if (late > 0) busy_.fetch_sub(static_cast<std::uint32_t>(late));
    for (std::uint32_t busy = busy_.load(); busy != 0; busy = busy_.load()) {
      if (!SpinWhile(busy_, busy, kFinishSpin)) SleepWhile(busy_, busy, nullptr);
    }
  }
  job_ = nullptr;
}

void RenderPool::Prepare() {
  if (workers_.empty()) return;
  prepared_.store(true, std::memory_order_relaxed);
  // A batch without tickets: the workers wake and look out for the next.
  batch_.fetch_add(1);
  if (sleepers_.load() > 0) Futex(batch_, FUTEX_WAKE, INT_MAX);
}

void RenderPool::CallOff() {
  // A batch without tickets again, which the workers looking out for one see at once.
  if (prepared_.exchange(false, std::memory_order_relaxed)) batch_.fetch_add(1);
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
  std::uint32_t seen = 0;
  for (;;) {
    const auto spin = prepared_.load(std::memory_order_relaxed) ? kPreparedSpin : kWorkerSpin;
    if (!SpinWhile(batch_, seen, spin)) SleepWhile(batch_, seen, &sleepers_);
    // The batch is read before the stop: a worker that saw the bump made by stopping sees
    // the stop too, and one that did not will see that bump next time round. Read the
    // other way about, a worker could take the last bump for a batch and sleep through
    // the join.
    seen = batch_.load();
    if (stopping_) return;
    // A batch wakes a worker for each of its tickets; one that finds none left goes back
    // to sleep. A ticket taken is the batch's whose job and shares were set before it.
    if (tickets_.fetch_sub(1) <= 0) continue;
    TakeJobs(thread);
    if (busy_.fetch_sub(1) == 1) Futex(busy_, FUTEX_WAKE, 1);
  }
}

}  // namespace tarn::platform::video
