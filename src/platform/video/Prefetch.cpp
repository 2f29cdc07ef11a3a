/*
 * Asks the processor once, when globals are initialised, whether CPUID leaf 0x80000001 reports
 * PREFETCHW; outside x86 the answer is false.
 */
#include "platform/video/Prefetch.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tarn::platform::video {
namespace {

bool HasPrefetchW() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_PRFCHW) != 0;
#else
  return false;
#endif
}

}  // namespace

const bool kPrefetchesToWrite = HasPrefetchW();

}  // namespace tarn::platform::video
