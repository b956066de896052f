// Hexstring as the host calls it, for the benchmark and the timing program: the plug-in loaded
// into the stand-in host, its registered row 0 called with host strings (seven arguments, the
// function the host's registry holds), the result released after. The resolver the plug-in is
// handed is the host's own, with two changes: its "REALBuildString" is timed, so that the
// plug-in's own time per call is the call less the time spent inside the builder; and a call
// can ask for its result to be built the lean way, as a production host builds a string (one
// allocation of record and bytes, one copy), instead of by the stand-in host, whose checked
// strings (guard pages, a read-only region, a second copy of the text) cost far more.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/hex_dump_workloads.h"
#include "bench/timing.h"
#include "host/shared_host.h"
#include "plugin/plugin.h"

namespace bench {

// Who builds the string a call returns.
enum class ResultBuilder {
  kStandInHost,  // the stand-in host's "REALBuildString", with all its checks
  kLeanHost,     // one allocation and one copy, as a production host builds a string
};

namespace detail {

using BuildString = void* (*)(const char* bytes, int32_t length);
using SetStringEncoding = void (*)(void* string, int32_t encoding);

// A lean host string: one allocation holding the record and then its storage. The record is
// the host's: word 0 the reference count, word 1 the storage's address (the text starts at its
// second byte), word 3 the length, word 4 the encoding; each 32-bit field the low half of its
// word. Word 2 carries a tag of its own, so that a lean string is told from the stand-in
// host's.
constexpr size_t kLeanRecordWords = 5;
constexpr size_t kLeanCountWord = 0, kLeanStorageWord = 1, kLeanTagWord = 2, kLeanLengthWord = 3,
                 kLeanEncodingWord = 4;
constexpr uintptr_t kLeanStringTag = 0x4c65616e;

// The length field of a string record, the stand-in host's or a lean one (word 3); 0 for nil.
inline int32_t RecordLength(const void* string) {
  int32_t length = 0;
  if (string != nullptr)
    std::memcpy(&length, static_cast<const char*>(string) + kLeanLengthWord * sizeof(void*), 4);
  return length;
}
constexpr unsigned char kLeanStorageHeader = 0x7f;  // storage byte 0, the host's own

inline uintptr_t LeanWord(const void* record, size_t word) {
  uintptr_t value;
  std::memcpy(&value, static_cast<const char*>(record) + word * sizeof(void*), sizeof value);
  return value;
}
inline void SetLeanWord(void* record, size_t word, uintptr_t value) {
  std::memcpy(static_cast<char*>(record) + word * sizeof(void*), &value, sizeof value);
}
inline uintptr_t LeanWordOf(int32_t value) { return static_cast<uintptr_t>(intptr_t{value}); }

inline void* LeanBuildString(const char* bytes, int32_t length) {
  if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
  const size_t recordBytes = kLeanRecordWords * sizeof(void*);
  auto* record = static_cast<char*>(std::malloc(recordBytes + 1 + static_cast<size_t>(length)));
  if (record == nullptr) return nullptr;
  char* storage = record + recordBytes;
  storage[0] = static_cast<char>(kLeanStorageHeader);
  if (length > 0) std::memcpy(storage + 1, bytes, static_cast<size_t>(length));
  SetLeanWord(record, kLeanCountWord, 1);
  SetLeanWord(record, kLeanStorageWord, reinterpret_cast<uintptr_t>(storage));
  SetLeanWord(record, kLeanTagWord, kLeanStringTag);
  SetLeanWord(record, kLeanLengthWord, LeanWordOf(length));
  SetLeanWord(record, kLeanEncodingWord, LeanWordOf(host::Host::kNewStringEncoding));
  return record;
}

inline bool IsLeanString(const void* string) {
  return string != nullptr && LeanWord(string, kLeanTagWord) == kLeanStringTag;
}

// Drops one reference; the last one frees the string.
inline void LeanUnlockString(void* string) {
  if (string == nullptr) return;
  const uintptr_t count = LeanWord(string, kLeanCountWord) - 1;
  SetLeanWord(string, kLeanCountWord, count);
  if (count == 0) std::free(string);
}

inline host::Resolver gHostResolver = nullptr;
inline BuildString gHostBuildString = nullptr;
inline SetStringEncoding gHostSetStringEncoding = nullptr;
inline ResultBuilder gResultBuilder = ResultBuilder::kStandInHost;
inline double gSecondsInBuildString = 0;  // summed over every call since the last reset

inline bool gTimeBuilds = true;  // false: no clock read inside the builder

inline void* TimedBuildString(const char* bytes, int32_t length) {
  if (!gTimeBuilds) return LeanBuildString(bytes, length);
  const Clock::time_point start = Clock::now();
  void* string = gResultBuilder == ResultBuilder::kLeanHost ? LeanBuildString(bytes, length)
                                                            : gHostBuildString(bytes, length);
  gSecondsInBuildString += Seconds(Clock::now() - start);
  return string;
}

// A lean string's encoding is stamped here; every other string goes to the host.
inline void LeanOrHostSetStringEncoding(void* string, int32_t encoding) {
  if (IsLeanString(string)) {
    SetLeanWord(string, kLeanEncodingWord, LeanWordOf(encoding));
  } else {
    gHostSetStringEncoding(string, encoding);
  }
}

template <class F>
F EntryAt(void* entry) {
  return host::detail::FunctionAt<F>(reinterpret_cast<host::Address>(entry));
}

inline void* TimingResolver(const char* name) {
  void* entry = gHostResolver(name);
  if (entry == nullptr) return entry;
  if (std::strcmp(name, "REALBuildString") == 0) {
    gHostBuildString = EntryAt<BuildString>(entry);
    return reinterpret_cast<void*>(&TimedBuildString);
  }
  if (std::strcmp(name, "REALSetStringEncoding") == 0) {
    gHostSetStringEncoding = EntryAt<SetStringEncoding>(entry);
    return reinterpret_cast<void*>(&LeanOrHostSetStringEncoding);
  }
  return entry;
}

inline void TimedEntry(host::Resolver resolver) {
  gHostResolver = resolver;
  REALPluginMain(&TimingResolver);
}

}  // namespace detail

// One call's arguments made as host strings once, and the registered function they go to.
struct HexstringCall {
  host::Host* host;
  using Function = void* (*)(void*, int32_t, int32_t, void*, void*, void*, void*);
  Function function;
  void (*unlock)(void*);
  host::String input, linestart, lineend, spacer, filler;
  int32_t hexlen, linelen;
  size_t resultSize;  // the bytes the host is asked for
};

// Loads the plug-in into `h` through the timing resolver; call once per host.
inline void LoadTimedPlugin(host::Host& h) { h.Load(&detail::TimedEntry); }

inline host::String HostText(host::Host& h, ByteText text) {
  return h.NewString(std::string_view(text.bytes, static_cast<size_t>(text.length)));
}

inline HexstringCall MakeHexstringCall(host::Host& h, const HexDumpLayout& layout) {
  HexstringCall call{&h,
                     host::GlobalFunction<HexstringCall::Function>(h, "Hexstring"),
                     host::detail::FunctionAt<void (*)(void*)>(
                         reinterpret_cast<host::Address>(host::Host::Resolve("REALUnlockString"))),
                     HostText(h, layout.input),
                     HostText(h, layout.linestart),
                     HostText(h, layout.lineend),
                     HostText(h, layout.spacer),
                     HostText(h, layout.filler),
                     layout.hexlen,
                     layout.linelen,
                     static_cast<size_t>(korrin::HexDumpTextLength(layout))};
  return call;
}

inline void* Raw(host::String s) { return reinterpret_cast<void*>(s.addr); }

// Times for one call, in seconds.
struct CallTimes {
  double whole;    // the registered function, from its call to its return
  double inBuild;  // of which inside the host's REALBuildString
  double Own() const { return whole - inBuild; }
};

// One call as the host makes it, its result built by `builder`, then released as the host
// releases a string it is done with (the stand-in host's with REALUnlockString).
inline CallTimes CallHexstring(const HexstringCall& c,
                               ResultBuilder builder = ResultBuilder::kStandInHost) {
  detail::gResultBuilder = builder;
  detail::gSecondsInBuildString = 0;
  const Clock::time_point start = Clock::now();
  void* result = c.function(Raw(c.input), c.hexlen, c.linelen, Raw(c.linestart), Raw(c.lineend),
                            Raw(c.spacer), Raw(c.filler));
  const double whole = Seconds(Clock::now() - start);
  const double inBuild = detail::gSecondsInBuildString;
  if (static_cast<size_t>(detail::RecordLength(result)) != c.resultSize)
    throw std::logic_error("Hexstring gave no result of the expected size");
  if (builder == ResultBuilder::kLeanHost) {
    // Read back by the host's layout, as the length above: the record must be the host's, its
    // storage right after it.
    if (result != nullptr &&
        (!detail::IsLeanString(result) ||
         detail::LeanWord(result, detail::kLeanEncodingWord) != 0 ||
         detail::LeanWord(result, detail::kLeanStorageWord) !=
             reinterpret_cast<uintptr_t>(result) + detail::kLeanRecordWords * sizeof(void*)))
      throw std::logic_error("Hexstring's result is not a lean string stamped with encoding 0");
    detail::LeanUnlockString(result);
  } else {
    c.unlock(result);
  }
  c.host->ClearLog();  // the host logs every service call: keep it from growing
  return {whole, inBuild};
}

// ---- Loops of calls, with no clock read inside --------------------------------------------
// For calls of a microsecond or less, where reading the clock around each call and each build
// would cost as much as the call: each loop is timed as a whole, and a call's own time is the
// loop of calls less a loop of as many builds of a result of the same size.

// The least a function of Hexstring's signature can do to give a result of the dump's length:
// read the lengths, work out the length, take a scratch buffer of it, write it, hand it to the
// host through the services the plug-in is given, and free it; the floor under a call's own
// time that no formatting can go below.
inline void* LeastWorkHexstring(void* input, int32_t hexlen, int32_t linelen, void* linestart,
                                void* lineend, void* spacer, void* /*filler*/) {
  const auto text = [](void* s) { return int64_t{detail::RecordLength(s)}; };
  detail::BuildString volatile build = &detail::TimedBuildString;
  detail::SetStringEncoding volatile stamp = &detail::LeanOrHostSetStringEncoding;
  const int64_t lineDigits = int64_t{hexlen} * linelen;
  const int64_t length =
      (2 * text(input) + lineDigits - 1) / lineDigits *
      (text(linestart) + lineDigits + (linelen - 1) * text(spacer) + text(lineend));
  auto* out = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
  std::memset(out, '0', static_cast<size_t>(length));
  void* result = build(out, static_cast<int32_t>(length));
  stamp(result, 0);
  std::free(out);
  return result;
}

// Seconds for `n` calls back to back, each result built the lean way and released.
inline double TimeLeanCalls(const HexstringCall& c, int n) {
  detail::gResultBuilder = ResultBuilder::kLeanHost;
  detail::gTimeBuilds = false;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < n; ++i) {
    detail::LeanUnlockString(c.function(Raw(c.input), c.hexlen, c.linelen, Raw(c.linestart),
                                        Raw(c.lineend), Raw(c.spacer), Raw(c.filler)));
  }
  const double seconds = Seconds(Clock::now() - start);
  detail::gTimeBuilds = true;
  c.host->ClearLog();
  return seconds;
}

// Seconds for the host's share of `n` such calls: `n` lean results of `size` bytes built,
// stamped and released, through the addresses the plug-in calls them by.
inline double TimeLeanBuilds(size_t size, int n) {
  static std::vector<char> bytes;
  if (bytes.size() < size) bytes.assign(size, 'x');
  detail::BuildString volatile build = &detail::TimedBuildString;
  detail::SetStringEncoding volatile stamp = &detail::LeanOrHostSetStringEncoding;
  detail::gTimeBuilds = false;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < n; ++i) {
    void* string = build(bytes.data(), static_cast<int32_t>(size));
    stamp(string, 0);
    detail::LeanUnlockString(string);
  }
  const double seconds = Seconds(Clock::now() - start);
  detail::gTimeBuilds = true;
  return seconds;
}

// Seconds for `n` scratch buffers of `size` bytes taken, written and freed.
inline double TimeTakesWritesFrees(size_t size, int n) {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < n; ++i) {
    char* out = static_cast<char*>(std::malloc(size));
    std::memset(out, 'x', size);
    KeepWritten(out);
    std::free(out);
  }
  return Seconds(Clock::now() - start);
}

// Calls per loop for a result of `size` bytes: enough that a loop takes some tens of
// microseconds, and never so few that a loop is one call: a lone call meets whatever the loop
// before it left committed in the heap, and measures that loop rather than the call.
inline int CallsPerLoop(size_t size) {
  return static_cast<int>(std::max<size_t>(8, 256 * 1024 / (size + 256)));
}

// One loop of each: a call's own time, and a scratch buffer's, in seconds per call.
// And the own time of LeastWorkHexstring called with the same arguments.
struct OwnAndScratch {
  double own;
  double scratch;
  double leastWork;
};

inline OwnAndScratch TimeOwnAndScratch(const HexstringCall& c) {
  const int n = CallsPerLoop(c.resultSize);
  const double calls = TimeLeanCalls(c, n);
  const double builds = TimeLeanBuilds(c.resultSize, n);
  const double scratch = TimeTakesWritesFrees(c.resultSize, n);
  HexstringCall leastWork = c;
  leastWork.function = &LeastWorkHexstring;
  const double leastWorkCalls = TimeLeanCalls(leastWork, n);
  return {(calls - builds) / n, scratch / n, (leastWorkCalls - builds) / n};
}

// Seconds to take, write and free one buffer of `size` bytes: the floor that a scratch buffer
// taken and freed by each call leaves.
inline double TimeTakeWriteFree(size_t size) { return TimeTakesWritesFrees(size, 1); }

// Seconds for what a call whose host copies its result must do at the least, in the call's
// order: take and write a buffer of `size` bytes, take a second one and copy the first into
// it, free the first. The second is freed after the clock stops, as the call's result is
// released after the call.
inline double TimeTakeWriteCopyFree(size_t size) {
  const Clock::time_point start = Clock::now();
  char* out = static_cast<char*>(std::malloc(size));
  std::memset(out, 'x', size);
  KeepWritten(out);
  char* copy = static_cast<char*>(std::malloc(size));
  std::memcpy(copy, out, size);
  KeepWritten(copy);
  std::free(out);
  const double seconds = Seconds(Clock::now() - start);
  std::free(copy);
  return seconds;
}

}  // namespace bench
