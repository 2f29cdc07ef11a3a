#pragma once
// Asking for cache lines that are about to be written. A plain prefetch brings a line in
// shared, and the write then waits for every other processor to give its copy up: a line
// another thread read last (vertices the workers drew from) costs that wait each time.
// PREFETCHW asks for the line to own; a processor without it gets the plain prefetch.
namespace tarn::platform::video {

// Whether the processor has PREFETCHW, asked once.
extern const bool kPrefetchesToWrite;

inline void PrefetchToWrite(const void* at) {
#if defined(__x86_64__) || defined(__i386__)
  if (kPrefetchesToWrite) {
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(at)));
    return;
  }
#endif
  __builtin_prefetch(at, 1);
}

}  // namespace tarn::platform::video
