// lockstep_compare: reads two soak records of one seed (soak --record, record.h), typically the
// shipped DLL's under Wine and the native module's on the fake platform, and compares them call
// by call: the result, the receiver and arguments after the call, the faults. It reports the
// first mismatches with the seed, the call's number, the entry, its arguments and both values.
//
//   lockstep_compare [--most N] FIRST SECOND
//
// Two records whose calls or draws differ are out of step (the soak's draws depend on something
// that differs between the two sides): that is reported and the comparison stops there.
// Exit 0: the same; 1: mismatches or out of step; 2: a wrong command line or an unreadable
// record.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/text.h"
#include "record.h"

namespace {

// N separators give N + 1 parts, empty ones included, and an empty text gives one empty part. The
// parts are views into `s`, so the text behind it must outlive them.
std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = s.find(separator);
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return parts;
    s.remove_prefix(at + 1);
  }
}

// Takes upper case only, which is what the recorder writes; -1 for anything else.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes of a text shown in a report.
constexpr std::size_t kShownBytes = 32;

// `LENGTH:HEX[..#HASH]` as a quoted text of its first kShownBytes: printable ASCII as it is,
// other bytes as \xHH.
std::string ShowBytes(std::string_view field) {
  // The field "2:4869" has length 2 and digits 4869, and comes out as "Hi" (2 bytes). A field
  // without a colon is returned unchanged.
  const std::size_t colon = field.find(':');
  if (colon == std::string_view::npos) return std::string(field);
  const std::string_view length = field.substr(0, colon);
  std::string_view hex = field.substr(colon + 1);
  const std::size_t cut = hex.find("..#");
  const std::string_view hash = cut == std::string_view::npos ? "" : hex.substr(cut + 3);
  hex = hex.substr(0, cut);
  // Two digits make a byte, so at most 64 digits are shown.
  const bool cutShort = hex.size() > 2 * kShownBytes;
  if (cutShort) hex = hex.substr(0, 2 * kShownBytes);
  std::string out = "\"";
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::string(field);
    const char c = static_cast<char>(hi * 16 + lo);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c >= 0x20 && c < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += hex.substr(i, 2);
    }
  }
  // The dots mark bytes left out, either by the recorder (a hash follows) or by the cut above. The
  // length printed next is the recorded one, not the number of bytes shown.
  out += cut == std::string_view::npos && !cutShort ? "\"" : "\"...";
  out += host::Concat({" (", length, length == "1" ? " byte" : " bytes"});
  if (!hash.empty()) out += host::Concat({", hash ", hash});
  return out + ")";
}

std::string Refs(std::string_view refs) {
  return std::string(refs) + (refs == "1" ? " reference" : " references");
}

// A value of a record (record.h) as a person reads it.
std::string Show(std::string_view token) {
  static constexpr std::string_view kKinds[] = {"string",  "memoryblock", "folderitem",
                                                "picture", "object",      "instance"};
  // Position for position the letters of kKinds, so an index found here picks the name there.
  static constexpr std::string_view kLetters = "smfpon";
  static constexpr std::string_view kScalars[] = {"integer", "double", "boolean"};
  if (token == "-") return "no value";
  if (token.size() >= 2 && token[0] == '~') {
    const std::size_t kind = kLetters.find(token[1]);
    const std::size_t scalar = std::string_view("idb").find(token[1]);
    std::string what = kind != std::string_view::npos     ? std::string(kKinds[kind])
                       : scalar != std::string_view::npos ? std::string(kScalars[scalar])
                                                          : "no value";
    // "~s:2" has a reference count, or nil, from its fourth character on; a scalar such as "~i"
    // ends after two.
    if (token.size() > 3)
      what += token.substr(3) == "nil" ? std::string(" (nil)")
                                       : host::Concat({", ", Refs(token.substr(3))});
    return host::Concat({"a ", what, " from the machine (its value not compared)"});
  }
  // A string token such as "s:2:00000000:2:4869" splits into five parts: letter, references,
  // encoding, length and digits.
  const std::vector<std::string_view> f = Split(token, ':');
  // Words without a colon, such as "unreadable", are shown as they stand.
  if (f.size() < 2) return std::string(token);
  const std::string_view k = f[0];
  if (k == "i") return std::string(f[1]);
  if (k == "b") return f[1] == "1" ? "true" : "false";
  if (k == "d") {
    // The record holds the bits of the double, so they are copied back rather than converted.
    // Printing them too tells apart values that look alike in decimal, such as two NaNs.
    const std::uint64_t bits = std::strtoull(std::string(f[1]).c_str(), nullptr, 16);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g (bits 0x%016" PRIX64 ")", v, bits);
    return buf;
  }
  // An empty letter is looked up as '?', which is not in kLetters, and so falls through to the raw
  // token.
  const std::size_t kind = kLetters.find(k.empty() ? '?' : k[0]);
  if (k.size() != 1 || kind == std::string_view::npos) return std::string(token);
  const std::string name(kKinds[kind]);
  if (f[1] == "nil") return host::Concat({"nil ", name});
  const std::string refs = Refs(f[1]);
  // Offset just past the reference count. For "s:2:00000000:2:4869" it is 4; the encoding and its
  // colon add 9, so ShowBytes gets the text from 13 on, "2:4869".
  const std::size_t rest = 2 + f[1].size() + 1;  // "k:REFS:"
  if (k == "s" && f.size() >= 5)
    return host::Concat({name, " ", ShowBytes(token.substr(rest + f[2].size() + 1)),
                         ", encoding 0x", f[2], ", ", refs});
  if (k == "m" && f.size() >= 5)
    return host::Concat(
        {name, " ", ShowBytes(token.substr(rest + f[2].size() + 1)), ", size ", f[2], ", ", refs});
  if (k == "f" && f.size() >= 3)
    return host::Concat({name, f[2] == "-" ? " without a path" : " ",
                         f[2] == "-" ? "" : ShowBytes(token.substr(rest)), ", ", refs});
  return host::Concat({name, ", ", refs});
}

// "on=f:1:... s=i:5" as "on = folderitem ..., s = 5".
std::string ShowArguments(std::string_view field) {
  if (field == "-") return "none";
  std::string out;
  // Splitting at blanks works because the bytes of a value are recorded as hex digits, so a blank
  // inside a string never reaches the field.
  for (const std::string_view arg : Split(field, ' ')) {
    const std::size_t eq = arg.find('=');
    out += out.empty() ? "" : ", ";
    out += eq == std::string_view::npos
               ? std::string(arg)
               : host::Concat({arg.substr(0, eq), " = ", Show(arg.substr(eq + 1))});
  }
  return out;
}

// "75 CloneString(s = string ...)".
std::string ShowCall(const std::vector<std::string_view>& fields) {
  return host::Concat({fields[0], " ", fields[1], "(", ShowArguments(fields[2]), ")"});
}

struct Record {
  std::string path;
  std::ifstream in;
  std::string seed;
  std::size_t line = 0;
};

// Reads the header and leaves the stream at the first call. What follows the fixed header text is
// kept as the seed, as text, since it is only compared and printed.
bool Open(Record& r) {
  r.in.open(r.path, std::ios::binary);
  std::string header;
  if (!r.in || !std::getline(r.in, header) ||
      header.compare(0, std::strlen(soak::kRecordHeader), soak::kRecordHeader) != 0) {
    std::fprintf(stderr, "lockstep_compare: %s: not a soak record (soak --record)\n",
                 r.path.c_str());
    return false;
  }
  r.seed = header.substr(std::strlen(soak::kRecordHeader));
  r.line = 1;
  return true;
}

// The tab-separated columns in the order Recorder::Write puts them; kFields is their number. A
// column added there needs its place here, or Compare rejects each line.
enum Field { kCall, kEntry, kArguments, kResult, kAfter, kFaults, kFields };

// Walks both records in step, one line of each per round, and returns the exit code for main. Both
// streams must already be past their headers, which Open sees to.
int Compare(Record& a, Record& b, int most) {
  std::printf("lockstep: seed %s; %s against %s\n", a.seed.c_str(), a.path.c_str(), b.path.c_str());
  // One more than the longer path, for the colon, so that the two values line up.
  const int width = static_cast<int>(std::max(a.path.size(), b.path.size())) + 1;
  auto both = [&](const char* what, const std::string& x, const std::string& y) {
    std::printf("  %s:\n    %-*s %s\n    %-*s %s\n", what, width, (a.path + ":").c_str(), x.c_str(),
                width, (b.path + ":").c_str(), y.c_str());
  };
  int mismatches = 0;
  std::uint64_t calls = 0;
  std::string x, y;
  for (;;) {
    // Both lines are read before either result is looked at; otherwise the records would shift
    // against each other and a shorter one could not be told from the end of both.
    const bool hasX = static_cast<bool>(std::getline(a.in, x));
    const bool hasY = static_cast<bool>(std::getline(b.in, y));
    ++a.line, ++b.line;
    if (!hasX && !hasY) break;
    if (hasX != hasY) {
      // `calls` still counts only the complete pairs, which is where the shorter record ends.
      std::printf("lockstep: OUT OF STEP, seed %s: %s ends after call %" PRIu64 ", %s goes on\n",
                  a.seed.c_str(), (hasX ? b : a).path.c_str(), calls, (hasX ? a : b).path.c_str());
      return 1;
    }
    // These views point into `x` and `y` and are valid until the next getline overwrites them.
    const std::vector<std::string_view> fx = Split(x, '\t'), fy = Split(y, '\t');
    if (fx.size() != kFields || fy.size() != kFields) {
      std::fprintf(stderr, "lockstep_compare: line %zu: not a call of a soak record\n", a.line);
      return 2;
    }
    ++calls;
    // This comes before the results are compared: once the draws differ, the results belong to
    // different calls, and later lines would only give meaningless mismatches.
    if (fx[kCall] != fy[kCall] || fx[kEntry] != fy[kEntry] || fx[kArguments] != fy[kArguments]) {
      std::printf("lockstep: OUT OF STEP, seed %s, line %zu: the two runs drew different calls\n",
                  a.seed.c_str(), a.line);
      both("call", ShowCall(fx), ShowCall(fy));
      return 1;
    }
    // The fields are compared as text, so doubles must agree in every bit (0.0 and -0.0 differ)
    // and reference counts must agree too.
    if (fx[kResult] == fy[kResult] && fx[kAfter] == fy[kAfter] && fx[kFaults] == fy[kFaults])
      continue;
    ++mismatches;
    std::printf("lockstep: MISMATCH, seed %s, call %s: %s\n  arguments: %s\n", a.seed.c_str(),
                std::string(fx[kCall]).c_str(), std::string(fx[kEntry]).c_str(),
                ShowArguments(fx[kArguments]).c_str());
    if (fx[kResult] != fy[kResult]) both("result", Show(fx[kResult]), Show(fy[kResult]));
    if (fx[kAfter] != fy[kAfter]) {
      // The arguments were equal, so the receiver and parameters stand in the same order on both
      // sides. The loop stops at the shorter list, as one side may hold a single word such as
      // "unreadable".
      const std::vector<std::string_view> ax = Split(fx[kAfter], ' '), ay = Split(fy[kAfter], ' ');
      for (std::size_t i = 0; i < ax.size() && i < ay.size(); ++i)
        if (ax[i] != ay[i])
          both(host::Concat({"after the call, ", ax[i].substr(0, ax[i].find('='))}).c_str(),
               ShowArguments(ax[i]), ShowArguments(ay[i]));
    }
    if (fx[kFaults] != fy[kFaults])
      both("faults", std::string(fx[kFaults]), std::string(fy[kFaults]));
    // Checked after the report, so with the default of 5 the fifth mismatch is still printed and
    // the remaining lines stay unread.
    if (mismatches >= most) {
      std::printf("lockstep: stopped after %d mismatches\n", mismatches);
      return 1;
    }
  }
  std::printf("lockstep: %" PRIu64 " calls compared, %d %s\n", calls, mismatches,
              mismatches == 1 ? "mismatch" : "mismatches");
  return mismatches == 0 ? 0 : 1;
}

void PrintUsage() {
  std::fprintf(stderr,
               "usage: lockstep_compare [--most N] FIRST SECOND\n"
               "  compares two soak records of one seed (soak --record FILE) call by call and\n"
               "  reports the first N mismatches (default 5); exit 0 when they are the same\n");
}

}  // namespace

// Options and files may come in any order; whatever is not a --most with a value counts as a file,
// and there must be exactly two.
int main(int argc, char** argv) {
  int most = 5;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--most" && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      // An empty value leaves `end` at the terminator but gives 0, and an overflowing one gives
      // the largest or smallest long, so the range check rejects both. The upper limit also keeps
      // the cast to int exact.
      if (*end != '\0' || n < 1 || n > 1000000) {
        PrintUsage();
        return 2;
      }
      most = static_cast<int>(n);
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.size() != 2) {
    PrintUsage();
    return 2;
  }
  Record a{files[0], {}, {}, 0}, b{files[1], {}, {}, 0};
  if (!Open(a) || !Open(b)) return 2;
  // Different seeds draw different calls, so such records could not be compared line by line.
  if (a.seed != b.seed) {
    std::fprintf(stderr, "lockstep_compare: the records are of two seeds (%s and %s)\n",
                 a.seed.c_str(), b.seed.c_str());
    return 2;
  }
  return Compare(a, b, most);
}
