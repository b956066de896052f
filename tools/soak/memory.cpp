/*
 * Reads the process's memory in two ways, per platform, and judges how a reading develops over a
 * run. A Gauge calls its `read` function at each Sample and keeps the lowest values of two
 * stretches; Judge then compares these, so it belongs after the last Sample.
 */
#include "memory.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <malloc.h>
#endif

namespace soak {

std::int64_t PrivateBytes() {
#if defined(_WIN32)
  std::int64_t total = 0;
  MEMORY_BASIC_INFORMATION region;
  const char* at = nullptr;
  while (VirtualQuery(at, &region, sizeof region) == sizeof region) {
    // Leaves out reserved address space, which uses no memory yet, and mapped files and images.
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
      total += static_cast<std::int64_t>(region.RegionSize);
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= at) break;  // the top of the address space
    at = next;
  }
  return total;
#else
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  std::int64_t kb = -1;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    // The figure is in kB, hence the factor below; -1 remains if no such line is found.
    if (std::strncmp(line, "RssAnon:", 8) == 0) kb = std::strtoll(line + 8, nullptr, 10);
  }
  std::fclose(f);
  return kb < 0 ? -1 : kb * 1024;
#endif
}

std::int64_t HeapBytes() {
#if defined(_WIN32)
  HANDLE heaps[64];
  // GetProcessHeaps returns the number of heaps even when it exceeds the array, so the count is
  // capped.
  const DWORD count = std::min<DWORD>(GetProcessHeaps(64, heaps), 64);
  std::int64_t total = 0;
  for (DWORD i = 0; i < count; ++i) {
    // The lock keeps other threads from changing the heap during the walk.
    if (!HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heaps[i], &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) total += entry.cbData;
    }
    HeapUnlock(heaps[i]);
  }
  return total;
#else
  return static_cast<std::int64_t>(mallinfo2().uordblks);
#endif
}

void Gauge::Sample(double share) {
  const std::int64_t now = read();
  if (start < 0) start = now;
  end = now;
  peak = std::max(peak, now);
  // Readings at 0.2 up to 0.4 feed the early floor and those from 0.8 the late one; the rest only
  // move `end` and `peak`.
  if (share >= kWarmUpShare && share < kEarlyShare)
    earlyFloor = earlyFloor < 0 ? now : std::min(earlyFloor, now);
  if (share >= kLateShare) lateFloor = lateFloor < 0 ? now : std::min(lateFloor, now);
}

bool Gauge::Judge() const {
  std::printf("soak: %s: %" PRId64 " at start, %" PRId64 " at the end; floor %" PRId64
              " after the warm-up, %" PRId64 " at the end; peak %" PRId64 "\n",
              name, start, end, earlyFloor, lateFloor, peak);
  if (!kMemoryJudged) {
    std::printf("soak: (the %s are not judged under AddressSanitizer)\n", name);
    return true;
  }
  if (end <= 0) {
    std::fprintf(stderr, "soak: FAILED: the %s can't be read\n", name);
    return false;
  }
  // A floor still at -1 means its stretch had no reading, which passes.
  if (earlyFloor < 0 || lateFloor < 0) {
    std::printf("soak: (too short a run to judge the %s)\n", name);
  } else if (lateFloor - earlyFloor > slack) {
    std::fprintf(stderr, "soak: FAILED: the %s grew by %" PRId64 " after the warm-up\n", name,
                 lateFloor - earlyFloor);
    return false;
  }
  return true;
}

}  // namespace soak
