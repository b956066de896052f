#include "command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace soak {
namespace {

void PrintUsage() {
  std::fprintf(stderr,
               "usage: soak [--seconds N | --calls N] [--seed S] [--plugin FILE] [--timeout-ms T]\n"
               "            [--record FILE] [--repeats N]\n"
               "  calls every registered method, constructor and property with random edge\n"
               "  and ordinary arguments; default --seconds 10; a call that takes over T ms\n"
               "  (default 5000) is a hang; exit 0 when nothing was found\n"
               "  --record writes every call, a line each, for lockstep_compare (the random\n"
               "  rounds only)\n"
               "  --repeats N: each target's judged calls in the memory phase, after 1024 that\n"
               "  warm up (default 2048; 1 to 1073741824)\n");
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

std::optional<Options> ReadCommandLine(int argc, char** argv, const char* defaultPlugin) {
  Options o;
  o.plugin = defaultPlugin;
  std::uint64_t seed = 0;
  bool seeded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    std::uint64_t* number = a == "--seconds"      ? &o.seconds
                            : a == "--calls"      ? &o.calls
                            : a == "--seed"       ? &seed
                            : a == "--timeout-ms" ? &o.timeoutMs
                            : a == "--repeats"    ? &o.repeats
                                                  : nullptr;
    if (number != nullptr && i + 1 < argc && ReadNumber(argv[i + 1], number)) {
      seeded |= number == &seed;
      ++i;
    } else if (a == "--plugin" && i + 1 < argc) {
      o.plugin = argv[++i];
    } else if (a == "--record" && i + 1 < argc && argv[i + 1][0] != '\0') {
      o.record = argv[++i];
    } else {
      PrintUsage();
      return std::nullopt;
    }
  }
  if ((o.seconds != 0 && o.calls != 0) || o.timeoutMs == 0 || o.repeats == 0 ||
      o.repeats > kMostRepeats) {
    PrintUsage();
    return std::nullopt;
  }
  if (o.seconds == 0 && o.calls == 0) o.seconds = 10;
  if (seeded) o.seed = seed;
  return o;
}

}  // namespace soak
