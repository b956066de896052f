// Hexstring as the host calls it, for the benchmark and the timing program: the plug-in loaded
// into the stand-in host, its registered row 0 called with host strings (seven arguments, the
// function the host's registry holds), the result released after. The resolver the plug-in is
// handed is the host's own, with one change: its "REALBuildString" is timed, so that the
// plug-in's own time per call is the call less the time spent inside the host's builder.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bench/hex_dump_workloads.h"
#include "host/standin_host.h"

extern "C" void REALPluginMain(void* (*resolver)(const char* name));

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

namespace detail {

using BuildString = void* (*)(const char* bytes, int32_t length);

inline host::Resolver gHostResolver = nullptr;
inline BuildString gHostBuildString = nullptr;
inline double gSecondsInBuildString = 0;  // summed over every call since the last reset

inline void* TimedBuildString(const char* bytes, int32_t length) {
  const Clock::time_point start = Clock::now();
  void* string = gHostBuildString(bytes, length);
  gSecondsInBuildString += Seconds(Clock::now() - start);
  return string;
}

inline void* TimingResolver(const char* name) {
  void* entry = gHostResolver(name);
  if (entry != nullptr && std::strcmp(name, "REALBuildString") == 0) {
    gHostBuildString =
        host::detail::FunctionAt<BuildString>(reinterpret_cast<host::Address>(entry));
    return reinterpret_cast<void*>(&TimedBuildString);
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
  const std::vector<const host::DecodedMethod*> methods = h.FindMethods("", "Hexstring");
  if (methods.size() != 1) throw std::logic_error("Hexstring is not registered once");
  HexstringCall call{&h,
                     host::detail::FunctionAt<HexstringCall::Function>(methods[0]->function),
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

// One call as the host makes it, then its result released with REALUnlockString, as the host
// releases a string it is done with.
inline CallTimes CallHexstring(const HexstringCall& c) {
  detail::gSecondsInBuildString = 0;
  const Clock::time_point start = Clock::now();
  void* result = c.function(Raw(c.input), c.hexlen, c.linelen, Raw(c.linestart), Raw(c.lineend),
                            Raw(c.spacer), Raw(c.filler));
  const double whole = Seconds(Clock::now() - start);
  const double inBuild = detail::gSecondsInBuildString;
  int32_t length = 0;  // word 3 of the string record
  if (result != nullptr) std::memcpy(&length, static_cast<char*>(result) + 3 * sizeof(void*), 4);
  if (static_cast<size_t>(length) != c.resultSize)
    throw std::logic_error("Hexstring gave no result of the expected size");
  c.unlock(result);
  c.host->ClearLog();  // the host logs every service call: keep it from growing
  return {whole, inBuild};
}

}  // namespace bench
