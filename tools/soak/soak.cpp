// soak: loads the plug-in through the stand-in host and calls everything it registers, round
// after round, with arguments drawn at random from each type's edge values and ordinary values:
// every global method, every method of every class extension, the constructor and every
// property of every class. After every call the host's accounting must be clean; a crash, a
// host fault, a wait of Delay that takes too long or memory that grows is a failure. At the
// end each target is called a few thousand times alone, with the same arguments, to show the
// smallest leak.
//
//   soak [--seconds N | --calls N] [--seed S] [--plugin FILE]
//
// The seed is printed first; the same seed with --calls gives the same calls again, so a
// failure can be replayed. Exit 0 only when nothing was found.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/standin_host.h"
#include "reference/hex_dump.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <malloc.h>
#endif

namespace {

#if defined(_WIN32)
constexpr char kDefaultPlugin[] = "KorrinPlugin.dll";
#else
constexpr char kDefaultPlugin[] = KORRIN_SOAK_PLUGIN;
#endif

// How memory is judged, two ways.
// 1. The process's private bytes, read every 256 calls. They rise and fall by megabytes as the
//    host's quarantine of freed objects (guarded pages, up to 512 objects) fills with large or
//    small ones, so single readings are no measure. A floor is the lowest reading over a
//    stretch of the run. The first 20% warms up (the quarantine fills, the heaps reach their
//    working size); the floor of the last 20% may lie at most kPrivateSlack above the floor of
//    the 20% after the warm-up. A leak raises every reading after it, floors included.
// 2. After that, each target alone, called over and over with one and the same arguments (the
//    same draws each time), so the quarantine holds objects of the same sizes and the heaps'
//    bytes in use settle to one figure: after kFocusWarmUp calls, kFocusCalls more may leave
//    them at most kFocusSlack higher. That sees a leak of 2 bytes a call in any one target.
constexpr std::int64_t kPrivateSlack = std::int64_t{1} << 20;
constexpr double kWarmUpShare = 0.2;
constexpr double kEarlyShare = 0.4;
constexpr double kLateShare = 0.8;
constexpr int kFocusWarmUp = 1024;
constexpr int kFocusCalls = 2048;
constexpr std::int64_t kFocusSlack = 4096;
// A call of Delay whose arguments ask for at most 1 ms may take this long before it counts as
// a wait that should not have happened (scheduling under Wine included).
constexpr double kDelayLimitSeconds = 0.25;
// Dumps and blocks larger than this are not asked for: they only slow the run down.
constexpr std::uint64_t kLargestResult = 4u << 20;
constexpr std::uint64_t kLargestString = 2147483647;

using Clock = std::chrono::steady_clock;

// ---- Process memory ------------------------------------------------------------------------

// Bytes the process holds for itself alone. On Windows the committed private memory, summed
// over the address space: what GetProcessMemoryInfo reports as PrivateUsage, which Wine leaves
// at 0. Natively the resident anonymous memory, the nearest figure Linux gives.
std::int64_t PrivateBytes() {
#if defined(_WIN32)
  std::int64_t total = 0;
  MEMORY_BASIC_INFORMATION region;
  const char* at = nullptr;
  while (VirtualQuery(at, &region, sizeof region) == sizeof region) {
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
    if (std::strncmp(line, "RssAnon:", 8) == 0) kb = std::strtoll(line + 8, nullptr, 10);
  }
  std::fclose(f);
  return kb < 0 ? -1 : kb * 1024;
#endif
}

// Bytes the process's heaps hold in allocations (malloc and new, the plug-in's and the host's).
std::int64_t HeapBytes() {
#if defined(_WIN32)
  HANDLE heaps[64];
  const DWORD count = std::min<DWORD>(GetProcessHeaps(64, heaps), 64);
  std::int64_t total = 0;
  for (DWORD i = 0; i < count; ++i) {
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

// Whether memory can be judged: not under AddressSanitizer, whose quarantine and shadow
// memory grow on their own.
constexpr bool kMemoryJudged =
#if defined(__SANITIZE_ADDRESS__)
    false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    false;
#else
    true;
#endif
#else
    true;
#endif

// One memory reading over the run.
struct Gauge {
  const char* name;
  std::int64_t (*read)();
  std::int64_t slack;
  std::int64_t start = -1, end = -1, earlyFloor = -1, lateFloor = -1, peak = -1;

  void Sample(double share) {
    const std::int64_t now = read();
    if (start < 0) start = now;
    end = now;
    peak = std::max(peak, now);
    if (share >= kWarmUpShare && share < kEarlyShare)
      earlyFloor = earlyFloor < 0 ? now : std::min(earlyFloor, now);
    if (share >= kLateShare) lateFloor = lateFloor < 0 ? now : std::min(lateFloor, now);
  }

  // Prints the figures; returns false when the reading grew.
  bool Judge() const {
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
    if (earlyFloor < 0 || lateFloor < 0) {
      std::printf("soak: (too short a run to judge the %s)\n", name);
    } else if (lateFloor - earlyFloor > slack) {
      std::fprintf(stderr, "soak: FAILED: the %s grew by %" PRId64 " after the warm-up\n", name,
                   lateFloor - earlyFloor);
      return false;
    }
    return true;
  }
};

// ---- Drawing values ------------------------------------------------------------------------

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : rng_(seed) {}

  std::uint32_t Bits32() { return static_cast<std::uint32_t>(rng_()); }
  std::uint64_t Bits64() { return rng_(); }
  // 0 to n - 1.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }
  bool Chance(int percent) { return Below(100) < static_cast<std::size_t>(percent); }
  template <class T, std::size_t N>
  T From(const T (&table)[N]) {
    return table[Below(N)];
  }
  template <class It>
  void Shuffle(It first, It last) {
    std::shuffle(first, last, rng_);
  }

 private:
  std::mt19937_64 rng_;
};

constexpr std::int32_t kIntegerEdges[] = {
    0,          1,           -1,         2,          -2,        7,         8,
    15,         16,          30,         31,         32,        33,        63,
    64,         -30,         -31,        -32,        -33,       255,       256,
    -256,       65535,       65536,      -65536,     0x7FFF,    0x8000,    0x10001,
    0x40000000, -0x40000000, 0x7FFFFFF0, 0x7FFFFFFE, INT32_MAX, INT32_MIN, INT32_MIN + 1,
    -0x7FFFFFF0};

std::int32_t DrawInteger(Draw& d) {
  switch (d.Below(3)) {
    case 0:
      return d.From(kIntegerEdges);
    case 1:
      return static_cast<std::int32_t>(d.Below(129)) - 64;
    default:
      return static_cast<std::int32_t>(d.Bits32());
  }
}

double FromBits(std::uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

double DrawDouble(Draw& d) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double edges[] = {0.0,
                          -0.0,
                          1.0,
                          -1.0,
                          0.5,
                          2.0,
                          0.0009,
                          0.001,
                          0.0015,
                          22.0,
                          -22.0,
                          710.5,
                          -710.5,
                          255.999,
                          256.0,
                          1e16,
                          1e300,
                          -1e300,
                          kInf,
                          -kInf,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::lowest(),
                          std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::denorm_min(),
                          -std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::epsilon(),
                          1.0 + std::numeric_limits<double>::epsilon(),
                          1.0 - std::numeric_limits<double>::epsilon() / 2,
                          FromBits(0x3CB0000000000000),  // 2^-52
                          FromBits(0x7FF8000000000000),  // quiet NaN
                          FromBits(0xFFF8000000000000),  // negative quiet NaN
                          FromBits(0x7FF0000000000001),  // signalling NaN
                          FromBits(0x7FFFFFFFE0000000),
                          4294967.295,
                          9.3e15,
                          2147483647.0,
                          -2147483648.0,
                          4294967296.0};
  switch (d.Below(4)) {
    case 0:
      return edges[d.Below(std::size(edges))];
    case 1:
      return static_cast<double>(static_cast<std::int32_t>(d.Bits32())) / 65536.0;
    case 2:
      return std::ldexp(static_cast<double>(d.Bits32()) / 4294967296.0 - 0.5,
                        static_cast<int>(d.Below(2100)) - 1074);
    default:
      return FromBits(d.Bits64());
  }
}

// Delay's argument: never one that makes it wait more than 1 ms. Its whole milliseconds are
// waited; negative times, NaN, the infinities and times beyond the signed 64-bit millisecond
// range wait nothing.
double DrawShortWait(Draw& d) {
  for (;;) {
    const double t = DrawDouble(d);
    if (!(t >= 0.002) || t > 1e16) return t;
    if (d.Chance(30)) return static_cast<double>(d.Below(2000)) * 1e-6;  // 0 to 1.999 ms
  }
}

std::string DrawBytes(Draw& d) {
  std::size_t n;
  switch (d.Below(20)) {
    case 0:
    case 1:
      n = 0;
      break;
    case 2:
      n = 4096 + d.Below(4);
      break;
    case 3:
      n = 65536 - 1 + d.Below(3);
      break;
    case 4:
    case 5:
    case 6:
    case 7:
      n = 17 + d.Below(300);
      break;
    default:
      n = 1 + d.Below(16);
      break;
  }
  std::string bytes(n, '\0');
  switch (d.Below(4)) {
    case 0:
      break;  // zeros
    case 1:
      std::fill(bytes.begin(), bytes.end(), '\xFF');
      break;
    case 2:
      for (char& c : bytes) c = static_cast<char>('A' + d.Below(26));
      break;
    default:
      for (char& c : bytes) c = static_cast<char>(d.Bits32());
      break;
  }
  return bytes;
}

std::string DrawPath(Draw& d) {
  static constexpr const char* kPaths[] = {
      "C:\\",     "C:\\windows", "C:\\windows\\system32\\kernel32.dll",
      "Z:\\",     "Z:\\tmp",     "Z:\\tmp\\",
      "Q:\\",     "C:",          "",
      "relative", "a\\b\\c",     "C:\\does\\not\\exist",
      "\\",       "/",           ".",
      "..",       "C:\\\\",      "C:/windows"};
  if (d.Chance(70)) return d.From(kPaths);
  std::string path = DrawBytes(d);
  if (path.size() > 260 && d.Chance(50)) path.resize(260);
  // No network names: a path that starts with two slashes would ask the network for a server.
  if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
      (path[1] == '\\' || path[1] == '/'))
    path[0] = 'x';
  return path;
}

// ---- What gets called ----------------------------------------------------------------------

struct Target {
  enum Kind { Global, Method, Constructor, Property } kind;
  const host::DecodedMethod* method = nullptr;  // Global, Method
  std::string className;                        // Method, Constructor, Property
  const host::DecodedProperty* property = nullptr;
  std::string display;
};

std::vector<Target> Targets(const host::Host& h) {
  std::vector<Target> all;
  for (const host::DecodedMethod& m : h.GlobalMethods())
    all.push_back({Target::Global, &m, "", nullptr, m.declaration});
  for (const host::DecodedClass& c : h.Classes()) {
    for (const host::DecodedMethod& m : c.methods)
      all.push_back({Target::Method, &m, c.name, nullptr, c.name + "." + m.declaration});
    if (c.extension) continue;
    all.push_back({Target::Constructor, nullptr, c.name, nullptr, "New " + c.name});
    for (const host::DecodedProperty& p : c.properties)
      all.push_back({Target::Property, nullptr, c.name, &p, c.name + "." + p.name});
  }
  return all;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Quote(const std::string& bytes) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < 24; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (bytes.size() > 24) out += "...";
  return out + "\" (" + std::to_string(bytes.size()) + " bytes)";
}

class Soak {
 public:
  Soak(host::Host& h, std::uint64_t seed) : host_(h), draw_(seed) {
    const host::DecodedClass* instanceClass = nullptr;
    for (const host::DecodedClass& c : h.Classes()) {
      if (!c.extension) instanceClass = &c;
    }
    if (instanceClass != nullptr) instanceClass_ = instanceClass->name;
  }

  // Makes the call; returns "" or what went wrong.
  std::string Call(const Target& t) {
    args_.clear();
    made_.clear();
    std::string failure;
    try {
      failure = CallUnchecked(t);
    } catch (const std::exception& e) {
      failure = std::string("the host refused the call: ") + e.what();
    }
    std::vector<std::string> faults;
    try {
      faults = host_.CheckAccounting();
    } catch (const std::exception& e) {
      faults.push_back(std::string("the accounting check failed: ") + e.what());
    }
    host_.ClearLog();
    for (const std::string& f : faults) failure += (failure.empty() ? "" : "\n  ") + f;
    return failure;
  }

  const std::string& Arguments() const { return args_; }

  // The draws start afresh from `seed`: the next call gets the same arguments as the last
  // one that followed this seed.
  void Reseed(std::uint64_t seed) { draw_ = Draw(seed); }

 private:
  std::string CallUnchecked(const Target& t) {
    switch (t.kind) {
      case Target::Constructor:
        host_.NewInstance(t.className);
        return {};
      case Target::Property: {
        const host::Instance inst = host_.NewInstance(t.className);
        const std::string type = Lower(t.property->type);
        if (type == "integer") {
          host_.Property<std::int32_t>(inst, t.property->name);
        } else if (type == "double") {
          host_.Property<double>(inst, t.property->name);
        } else if (type == "boolean") {
          host_.Property<bool>(inst, t.property->name);
        } else if (type == "string") {
          host_.Property<host::String>(inst, t.property->name);
        } else {
          return "no reader for a property of type " + t.property->type;
        }
        return {};
      }
      case Target::Global:
      case Target::Method:
        break;
    }
    const host::DecodedMethod& m = *t.method;
    host::Value receiver;
    if (t.kind == Target::Method) {
      receiver = Receiver(Lower(t.className));
      Note("on", receiver);
    }
    std::vector<host::Value> args;
    for (int attempt = 0;; ++attempt) {
      args.clear();
      for (const auto& param : m.params) args.push_back(Argument(m.name, param.second));
      if (Acceptable(m.name, args) || attempt == 20) break;
    }
    if (!Acceptable(m.name, args)) return {};  // nothing small enough was drawn: skip
    for (std::size_t i = 0; i < args.size(); ++i) Note(m.params[i].first, args[i]);
    const auto start = Clock::now();
    host_.CallDynamic(m, args, receiver);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (m.name == "Delay" && seconds > kDelayLimitSeconds)
      return "Delay took " + std::to_string(seconds) + " s for a wait of at most 1 ms";
    return {};
  }

  host::Value Receiver(const std::string& cls) {
    if (d().Chance(5)) return Nil(cls);
    if (cls == "folderitem") return FolderItem();
    if (cls == "object") return AnyObject();
    return host_.NewInstance(instanceClass_);
  }

  static host::Value Nil(const std::string& type) {
    if (type == "string") return host::String{};
    if (type == "memoryblock") return host::MemoryBlock{};
    if (type == "folderitem") return host::FolderItem{};
    if (type == "picture") return host::Picture{};
    return host::Object{};
  }

  host::Value Argument(const std::string& method, const std::string& type) {
    if (type == "integer") return DrawInteger(d());
    if (type == "double") return method == "Delay" ? DrawShortWait(d()) : DrawDouble(d());
    if (type == "boolean") return d().Chance(50);
    // Now and then the very object already passed in this call (a receiver compared with
    // itself, one string as several texts).
    if (d().Chance(10)) {
      for (const host::Value& v : made_) {
        if (type == "object" || KindOf(v) == type) return v;
      }
    }
    if (d().Chance(10)) return Nil(type);
    if (type == "string") return Remember(String());
    if (type == "memoryblock") return Remember(host_.NewMemoryBlock(DrawBytes(d()), Refs()));
    if (type == "folderitem") return FolderItem();
    if (type == "picture") return Remember(host_.NewPicture(Refs()));
    return AnyObject();
  }

  host::Value String() { return host_.NewString(DrawBytes(d()), DrawInteger(d()), Refs()); }

  host::Value FolderItem() {
    if (d().Chance(10)) return Remember(host_.NewFolderItem(std::nullopt, Refs()));
    return Remember(host_.NewFolderItem(DrawPath(d()), Refs()));
  }

  host::Value AnyObject() {
    switch (d().Below(7)) {
      case 0:
        return Remember(String());
      case 1:
        return Remember(host_.NewMemoryBlock(DrawBytes(d()), Refs()));
      case 2:
        return FolderItem();
      case 3:
        return Remember(host_.NewPicture(Refs()));
      case 4:
        if (!instanceClass_.empty()) return Remember(host_.NewInstance(instanceClass_));
        [[fallthrough]];
      default:
        return Remember(host_.NewObject(Refs()));
    }
  }

  int Refs() { return d().Chance(70) ? 1 : 2 + static_cast<int>(d().Below(3)); }

  host::Value Remember(host::Value v) {
    made_.push_back(v);
    return v;
  }

  static std::string KindOf(const host::Value& v) {
    if (std::holds_alternative<host::String>(v)) return "string";
    if (std::holds_alternative<host::MemoryBlock>(v)) return "memoryblock";
    if (std::holds_alternative<host::FolderItem>(v)) return "folderitem";
    if (std::holds_alternative<host::Picture>(v)) return "picture";
    return "object";
  }

  // Whether the call's result stays small: a dump or a block of many megabytes is skipped. A
  // dump longer than the largest string is refused by the plug-in at once and stays in.
  bool Acceptable(const std::string& method, const std::vector<host::Value>& args) const {
    if (method == "Hexstring" && args.size() == 7) {
      std::string texts[7];
      for (std::size_t i : {0u, 3u, 4u, 5u, 6u}) {
        if (const auto* s = std::get_if<host::String>(&args[i])) texts[i] = host_.Bytes(*s);
      }
      const korrin::reference::ReferenceHexDumpArgs layout{texts[0],
                                                           std::get<std::int32_t>(args[1]),
                                                           std::get<std::int32_t>(args[2]),
                                                           texts[3],
                                                           texts[4],
                                                           texts[5],
                                                           texts[6]};
      if (layout.input.empty() || layout.hexlen <= 0 || layout.linelen <= 0) return true;
      const std::uint64_t length = korrin::reference::ReferenceHexDumpLength(layout);
      return length <= kLargestResult || length > kLargestString;
    }
    if (method == "CloneMemoryBlock" && args.size() == 2)
      return std::get<std::int32_t>(args[1]) <= static_cast<std::int32_t>(kLargestResult);
    return true;
  }

  void Note(const std::string& name, const host::Value& v) {
    args_ += args_.empty() ? "" : ", ";
    args_ += name + " = " + Show(v);
  }

  std::string Show(const host::Value& v) const {
    char buf[64];
    if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    if (const auto* x = std::get_if<double>(&v)) {
      std::uint64_t bits;
      std::memcpy(&bits, x, sizeof bits);
      std::snprintf(buf, sizeof buf, "%.17g (bits 0x%016" PRIX64 ")", *x, bits);
      return buf;
    }
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const auto* s = std::get_if<host::String>(&v))
      return s->addr == 0 ? "nil string" : "string " + Quote(host_.Bytes(*s));
    if (const auto* m = std::get_if<host::MemoryBlock>(&v))
      return m->addr == 0 ? "nil memoryblock" : "memoryblock " + Quote(host_.Bytes(*m));
    if (const auto* f = std::get_if<host::FolderItem>(&v)) {
      if (f->addr == 0) return "nil folderitem";
      const auto path = host_.Path(*f);
      return path ? "folderitem " + Quote(*path) : "folderitem without a path";
    }
    if (const auto* p = std::get_if<host::Picture>(&v))
      return p->addr == 0 ? "nil picture" : "picture";
    if (const auto* o = std::get_if<host::Object>(&v))
      return o->addr == 0 ? "nil object" : "object";
    if (const auto* n = std::get_if<host::Instance>(&v)) return n->addr == 0 ? "nil" : "instance";
    return "no value";
  }

  Draw& d() { return draw_; }

  host::Host& host_;
  Draw draw_;
  std::string instanceClass_;
  std::string args_;
  std::vector<host::Value> made_;
};

// ---- The run -------------------------------------------------------------------------------

const char* g_current = "loading the plug-in";
std::uint64_t g_seed = 0;
std::uint64_t g_call = 0;

#if defined(_WIN32)
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* r = info ? info->ExceptionRecord : nullptr;
  std::fprintf(stderr,
               "soak: FAILED: crash (exception 0x%08lX at %p) in call %" PRIu64
               " (%s), seed %" PRIu64 "\n",
               r ? static_cast<unsigned long>(r->ExceptionCode) : 0ul,
               r ? r->ExceptionAddress : nullptr, g_call, g_current, g_seed);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}
#endif

int Usage() {
  std::fprintf(stderr,
               "usage: soak [--seconds N | --calls N] [--seed S] [--plugin FILE]\n"
               "  calls every registered method, constructor and property with random edge\n"
               "  and ordinary arguments; default --seconds 10; exit 0 when nothing was found\n");
  return 2;
}

bool ReadNumber(const char* text, std::uint64_t* out) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-') return false;
  *out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(&ReportCrash);
#endif
  std::uint64_t seconds = 0, calls = 0;
  bool seeded = false;
  std::string plugin = kDefaultPlugin;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    std::uint64_t* number = a == "--seconds" ? &seconds
                            : a == "--calls" ? &calls
                            : a == "--seed"  ? &g_seed
                                             : nullptr;
    if (number != nullptr && i + 1 < argc && ReadNumber(argv[i + 1], number)) {
      seeded |= number == &g_seed;
      ++i;
    } else if (a == "--plugin" && i + 1 < argc) {
      plugin = argv[++i];
    } else {
      return Usage();
    }
  }
  if (seconds != 0 && calls != 0) return Usage();
  if (seconds == 0 && calls == 0) seconds = 10;
  if (!seeded)
    g_seed = std::random_device{}() ^
             static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
  std::printf("soak: seed %" PRIu64 " (replay: --seed %" PRIu64 " --calls N)\n", g_seed, g_seed);
  std::fflush(stdout);

  host::Host h;
  std::string error;
  if (!h.LoadLibraryFile(plugin, &error)) {
    std::fprintf(stderr, "soak: %s: %s\n", plugin.c_str(), error.c_str());
    return 2;
  }
  if (std::vector<std::string> faults = h.CheckAccounting(); !faults.empty()) {
    for (const std::string& f : faults)
      std::fprintf(stderr, "soak: FAILED: loading: %s\n", f.c_str());
    return 1;
  }
  std::vector<Target> targets = Targets(h);
  if (targets.empty()) {
    std::fprintf(stderr, "soak: %s registers nothing\n", plugin.c_str());
    return 1;
  }

  Soak soak(h, g_seed);
  Draw order(g_seed ^ 0x9E3779B97F4A7C15u);
  std::uint64_t rounds = 0;
  const auto start = Clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  auto share = [&] {
    return calls != 0 ? static_cast<double>(g_call) / static_cast<double>(calls)
                      : elapsed() / static_cast<double>(seconds);
  };
  Gauge privateBytes{"private bytes", &PrivateBytes, kPrivateSlack};
  auto sample = [&] { privateBytes.Sample(share()); };
  sample();
  int failures = 0;
  bool done = false;
  while (!done) {
    order.Shuffle(targets.begin(), targets.end());  // every target once a round
    for (const Target& t : targets) {
      if (share() >= 1.0) {
        done = true;
        break;
      }
      ++g_call;
      g_current = t.display.c_str();
      const std::string failure = soak.Call(t);
      if (!failure.empty()) {
        std::fprintf(stderr, "soak: FAILED in call %" PRIu64 ", %s\n  arguments: %s\n  %s\n",
                     g_call, t.display.c_str(), soak.Arguments().c_str(), failure.c_str());
        if (++failures >= 10) done = true;
        if (done) break;
      }
      if (g_call % 256 == 0) sample();
    }
    ++rounds;
  }
  const double took = elapsed();
  const std::uint64_t randomCalls = g_call;
  sample();

  std::printf("soak: %" PRIu64
              " calls of %zu methods, constructors and properties in %.1f s"
              " (%" PRIu64 " rounds)\n",
              g_call, targets.size(), took, rounds);
  if (!privateBytes.Judge()) ++failures;

  if (kMemoryJudged && failures == 0) {
    // Each target in registration order, with draws of its own seed.
    const std::vector<Target> fixed = Targets(h);
    std::int64_t most = INT64_MIN;
    std::string mostBy;
    for (std::size_t i = 0; i < fixed.size() && failures < 10; ++i) {
      const Target& t = fixed[i];
      g_current = t.display.c_str();
      std::int64_t before = 0;
      for (int k = 0; k < kFocusWarmUp + kFocusCalls; ++k) {
        if (k == kFocusWarmUp) before = HeapBytes();
        soak.Reseed(g_seed + 1 + i);
        ++g_call;
        const std::string failure = soak.Call(t);
        if (!failure.empty()) {
          std::fprintf(stderr, "soak: FAILED in call %" PRIu64 ", %s\n  arguments: %s\n  %s\n",
                       g_call, t.display.c_str(), soak.Arguments().c_str(), failure.c_str());
          ++failures;
          break;
        }
      }
      const std::int64_t grew = HeapBytes() - before;
      if (grew > most) {
        most = grew;
        mostBy = t.display;
      }
      if (grew > kFocusSlack) {
        std::fprintf(stderr,
                     "soak: FAILED: %s: the heaps hold %" PRId64
                     " bytes more after %d more calls with the same arguments (%s)\n",
                     t.display.c_str(), grew, kFocusCalls, soak.Arguments().c_str());
        ++failures;
      }
    }
    if (most <= 0) mostBy = "none";
    std::printf(
        "soak: each of %zu targets %d times with the same arguments: the heaps' bytes in"
        " use moved by at most %" PRId64 " over the last %d calls (most by: %s)\n",
        fixed.size(), kFocusWarmUp + kFocusCalls, most, kFocusCalls, mostBy.c_str());
  }
  if (failures != 0) {
    std::fprintf(stderr,
                 "soak: %d failure(s); replay with --seed %" PRIu64 " --calls %" PRIu64 "\n",
                 failures, g_seed, randomCalls);
    return 1;
  }
  std::printf("soak: %" PRIu64 " calls in all in %.1f s; nothing found\n", g_call, elapsed());
  return 0;
}
