// Hexstring, called through the host as a BASIC program calls it: the layouts (the worked cases
// the kernel's tests run too), nil texts, NULs in the texts, the sizes that can't be a host
// string, and what happens when the host makes no string.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/testing.h"
#include "host/text.h"
#include "tests/support/hex_dump_worked_cases.h"
#include "tests/support/plugin_under_test.h"

namespace {

using host::Host;
using host::String;
using namespace std::string_literals;

using Text = std::optional<std::string>;  // nothing: a nil handle
constexpr std::nullopt_t nil = std::nullopt;

struct HexCase {
  Text input;
  int32_t hexlen, linelen;
  Text linestart, lineend, spacer, filler;
  Text expected;
};

std::string Printable(const Text& t) { return t ? host::Quoted(*t) : std::string("nil"); }

std::string Label(const HexCase& c) {
  return "Hexstring(" + Printable(c.input) + ", " + std::to_string(c.hexlen) + ", " +
         std::to_string(c.linelen) + ", " + Printable(c.linestart) + ", " + Printable(c.lineend) +
         ", " + Printable(c.spacer) + ", " + Printable(c.filler) + ")";
}

class HexstringTest : public host::HostTest {
 protected:
  String Make(const Text& t) { return t ? host.NewString(*t, 0x0600) : String{}; }

  // The call with each text made afresh as a host string; checks the result's one reference
  // and its encoding code 0, and that the texts were only read.
  Text Run(const HexCase& c) {
    Host& h = host;
    const String args[] = {Make(c.input), Make(c.linestart), Make(c.lineend), Make(c.spacer),
                           Make(c.filler)};
    const String result = h.Call<String>("Hexstring", args[0], c.hexlen, c.linelen, args[1],
                                         args[2], args[3], args[4]);
    for (const String& arg : args) {
      if (arg.addr != 0) {
        EXPECT_EQ(h.RefCount(arg.addr), 1) << Label(c);
      }
    }
    if (result.addr == 0) return nil;
    EXPECT_EQ(h.RefCount(result.addr), 1) << Label(c);
    EXPECT_EQ(h.Encoding(result), 0) << Label(c);
    return h.Bytes(result);
  }
};

// Every worked case through the host: the result is the dump up to its first NUL, nil when that
// is empty. The first wrong row stops the test.
TEST_F(HexstringTest, WorkedCasesUpToTheFirstNul) {
  for (const korrin::HexDumpWorkedCase& worked : korrin::HexDumpWorkedCases()) {
    const korrin::reference::ReferenceHexDumpArgs& layout = worked.layout;
    const std::string_view text = worked.dump.substr(0, worked.dump.find('\0'));
    const HexCase c{std::string(layout.input),
                    layout.hexlen,
                    layout.linelen,
                    std::string(layout.linestart),
                    std::string(layout.lineend),
                    std::string(layout.spacer),
                    std::string(layout.filler),
                    text.empty() ? nil : Text(std::string(text))};
    ASSERT_EQ(Run(c), c.expected) << Label(c);
  }
}

TEST_F(HexstringTest, NilTextsReadAsEmpty) {
  const HexCase cases[] = {
      // a nil filler is "0", like an empty one
      {"A", 2, 2, nil, nil, nil, nil, "4100"},
      {"A", 2, 2, "", "", "", "", "4100"},
      {"AB", 2, 2, nil, "|", nil, ".", "4142|"},
      {"AB", 2, 2, "[", nil, " ", nil, "[41 42"},
  };
  for (const HexCase& c : cases) EXPECT_EQ(Run(c), c.expected) << Label(c);
}

TEST_F(HexstringTest, ResultEndsAtTheFirstNulOfATextSpacerOrFiller) {
  const std::string nul(1, '\0');
  const HexCase cases[] = {
      {"AB", 2, 2, "", nul, " ", ".", "41 42"},
      {"ABCD", 2, 2, "", "|" + nul, " ", ".", "41 42|"},  // the second line is cut off
      {"AB", 2, 2, "", "", nul, ".", "41"},
      {"A", 4, 1, "", "", "", nul, "41"},
      {"A", 4, 1, "", "", "", "x" + nul, "41x"},
      // a dump that starts with a NUL is empty: nil
      {"AB", 2, 2, nul, "|", " ", ".", nil},
  };
  for (const HexCase& c : cases) EXPECT_EQ(Run(c), c.expected) << Label(c);
}

// Where the first NUL cuts the dump, and that the host is asked for exactly the bytes before
// it: the call finds the cut from the layout, and nothing after it reaches the host.
TEST_F(HexstringTest, FirstNulCutsTheDumpAndTheHostGetsExactlyTheRest) {
  const std::string nul(1, '\0');
  const HexCase cases[] = {
      // linestart: at its first byte the dump is empty; later, the line is cut inside it
      {"ABCD", 2, 2, nul + "x", "|", " ", ".", nil},
      {"ABCD", 2, 2, "ab" + nul + "c", "|", " ", ".", "ab"},
      // spacer: never written with one group a line; with several, cut at the first one
      {"ABC", 4, 1, "<", ">", "X" + nul, "_", "<4142><43__>"},
      {"ABCD", 2, 2, "", "|", nul, ".", "41"},
      {"ABCDEF", 2, 3, "<", ">", "-" + nul + "-", ".", "<41-"},
      // lineend: the first line is kept, whatever follows
      {"ABCD", 2, 2, "", "|" + nul, " ", ".", "41 42|"},
      {std::string(300, 'A'), 2, 16, "", nul, " ", "",
       "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41"},
      // filler: only the last line holds it, and its run starts right after the last digit
      {"ABCDE", 2, 2, "", "|", " ", "x" + nul, "41 42|43 44|45 x"},
      {"Hello", 3, 2, "[", "]", " ", "a" + nul, "[486 56C][6C6 Fa"},
      {"A", 2, 4, "", "|", " ", nul, "41 "},
      {"A", 4, 1, "", "|", " ", "x" + nul + "y", "41x"},
      {"A", 3, 1, "", "|", " ", "x" + nul + "y", "41x|"},        // the NUL lies just past the line
      {"A", 2, 2, "", "||", " ", "xy" + nul, "41 xy||"},         // ... and before a longer lineend
      {"AB", 2, 2, "", "|", " ", nul, "41 42|"},                 // the line holds no filler: no cut
      {"ABC", 2, 2, "", "|", " ", "..." + nul, "41 42|43 ..|"},  // the NUL is past the line
      // two texts at once: the earlier NUL cuts
      {"AB", 2, 2, "[", "]" + nul, "-" + nul, ".", "[41-"},
      {"A", 2, 2, "", nul, " ", nul, "41 "},
      {"ABCD", 2, 2, "<", nul + ">", " ", "x" + nul, "<41 42"},
      // a dump of 2147483604 bytes, more than a 32-bit process can allocate: its text alone
      // is formatted
      {"A", 2147483600, 1, "ab" + nul, "x", "", "", "ab"},
  };
  for (const HexCase& c : cases) {
    host.ClearLog();
    EXPECT_EQ(Run(c), c.expected) << Label(c);
    const std::vector<host::LogEntry> builds = host.Calls("REALBuildString");
    if (!c.expected) {
      EXPECT_TRUE(builds.empty()) << Label(c);
      continue;
    }
    ASSERT_EQ(builds.size(), 1u) << Label(c);
    EXPECT_EQ(static_cast<int32_t>(builds[0].args[1]), static_cast<int32_t>(c.expected->size()))
        << Label(c);
  }
}

TEST_F(HexstringTest, NilInputEmptyInputAndNonPositiveSizesGiveNil) {
  const HexCase cases[] = {
      {nil, 2, 16, "", "\r", " ", "", nil},
      {"", 2, 16, "", "\r", " ", "", nil},  // no line at all
      {"", 1, 1, "start", "end", " ", "f", nil},
      {"AB", 0, 16, "", "\r", " ", "", nil},
      {"AB", -1, 16, "", "\r", " ", "", nil},
      {"AB", INT32_MIN, 16, "", "\r", " ", "", nil},
      {"AB", 2, 0, "", "\r", " ", "", nil},
      {"AB", 2, -1, "", "\r", " ", "", nil},
      {"AB", 2, INT32_MIN, "", "\r", " ", "", nil},
      {"AB", 0, 0, "x", "y", "z", "w", nil},
  };
  for (const HexCase& c : cases) {
    host.ClearLog();
    EXPECT_EQ(Run(c), c.expected) << Label(c);
    EXPECT_TRUE(host.Calls("REALBuildString").empty()) << Label(c);
  }
}

TEST_F(HexstringTest, EveryByteValueInLinesOfSixteen) {
  std::string input, expected;
  for (int value = 0; value < 256; ++value) {
    input.push_back(static_cast<char>(value));
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", value);
    expected += digits;
    expected += value % 16 == 15 ? "\r\n" : " ";
  }
  EXPECT_EQ(Run({input, 2, 16, "", "\r\n", " ", "", expected}), expected);
}

TEST_F(HexstringTest, LongLineNeedsNoStorageBeyondItsOutput) {
  // One line of 4096 groups of 4096 characters: "41", then the filler run from its start.
  std::string filler(4096, ' ');
  for (size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<char>('a' + i % 26);
  const Text result = Run({"A", 4096, 4096, "", "", "", filler, ""});
  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->size(), size_t{4096} * 4096);
  EXPECT_EQ(result->substr(0, 2), "41");
  bool matches = true;
  for (size_t p = 2; p < result->size() && matches; ++p) {
    matches = (*result)[p] == filler[(p - 2) % filler.size()];
  }
  EXPECT_TRUE(matches);
}

TEST_F(HexstringTest, DumpsTooLongForAHostStringGiveNilAtOnce) {
  struct Sizes {
    int32_t hexlen, linelen;
    std::string spacer;
  };
  const Sizes sizes[] = {
      {INT32_MAX, 2, ""},          // one line of 4294967294 characters
      {INT32_MAX, INT32_MAX, ""},  // the line's digit count alone needs 62 bits
      {2, INT32_MAX, " "},         // 2147483646 spacers
      {65536, 32768, ""},          // 2^31 characters: one past the longest host string
  };
  for (const Sizes& s : sizes) {
    host.ClearLog();
    const Text result = Run({"A", s.hexlen, s.linelen, "", "", s.spacer, "", ""});
    EXPECT_EQ(result, nil) << s.hexlen << " x " << s.linelen;
    EXPECT_TRUE(host.Calls("REALBuildString").empty());
  }
}

#if defined(_WIN32)
// The longest dump a host string can hold, 2147483647 bytes, is more than a 32-bit process
// without large addresses can allocate: the storage failure gives nil.
TEST_F(HexstringTest, DumpWhoseStorageCantBeHadGivesNil) {
  host.ClearLog();
  EXPECT_EQ(Run({"A", 2147483646, 1, "", "x", "", "", ""}), nil);
  EXPECT_TRUE(host.Calls("REALBuildString").empty());
}
#endif

TEST_F(HexstringTest, NoNewStringGivesNil) {
  host.ClearLog();
  host.FailNth("REALBuildString", 1);
  EXPECT_EQ(Run({"Hello", 2, 4, "> ", "<", "-", "xy", ""}), nil);
  EXPECT_EQ(host.Calls("REALBuildString").size(), 1u);
  EXPECT_TRUE(host.Calls("REALSetStringEncoding").empty());
  // The next call is served again.
  EXPECT_EQ(Run({"Hello", 2, 4, "> ", "<", "-", "xy", ""}), "> 48-65-6C-6C<> 6F-xy-xy-xy<");
}

// A freshly loaded plug-in file, its bindings empty, in a host without the service.
TEST(HexstringUnbound, NoStringBuilder) {
  Host h;
  h.Withdraw("REALBuildString");
  host::LoadPluginFile(h);
  const String input = h.NewString("Hello");
  const String filler = h.NewString("xy");
  EXPECT_EQ(h.Call<String>("Hexstring", input, int32_t{2}, int32_t{4}, String{}, String{}, String{},
                           filler),
            String{});
  EXPECT_EQ(h.RequestCount("REALBuildString"), 1);
  EXPECT_TRUE(h.Calls("REALSetStringEncoding").empty());
  const std::vector<std::string> faults = h.CheckAccounting();
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

TEST(HexstringUnbound, NoEncodingStamp) {
  Host h;
  h.Withdraw("REALSetStringEncoding");
  host::LoadPluginFile(h);
  const String input = h.NewString("AB");
  const String result = h.Call<String>("Hexstring", input, int32_t{2}, int32_t{2}, String{},
                                       String{}, String{}, String{});
  ASSERT_NE(result, String{});
  EXPECT_EQ(h.Bytes(result), "4142");
  EXPECT_EQ(h.Encoding(result), Host::kNewStringEncoding);  // as the host made it
  const std::vector<std::string> faults = h.CheckAccounting();
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

}  // namespace
