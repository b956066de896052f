// The hex dump on plain byte ranges: worked cases, size limits, one huge line, and agreement
// with the plain reference formatter over many layouts. Both ways of writing are checked: with
// the SSSE3 code where the processor has it, and the SSE2-only baseline. Host-level behaviour
// (nil handles, the result ending at its first NUL) belongs to the method's own tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/text.h"
#include "methods/hex_dump.h"
#include "reference/hex_dump.h"
#include "tests/support/hex_dump_worked_cases.h"

namespace korrin {
namespace {

using namespace std::string_view_literals;
using reference::ReferenceHexDump;
using reference::ReferenceHexDumpArgs;

void WriteWithSlack(const HexDumpLayout& layout, int64_t count, char* out) {
  HexDump(layout).WriteWithSlack(count, out);
}

struct Writer {
  const char* name;
  void (*write)(const HexDumpLayout&, int64_t, char*);
  size_t slack;  // bytes after the output that the writer may overwrite
};
constexpr Writer kWriters[] = {{"WriteHexDump", WriteHexDump, 0},
                               {"WriteHexDumpBaseline", WriteHexDumpBaseline, 0},
                               {"HexDump::WriteWithSlack", WriteWithSlack, kHexDumpSlack}};

ByteText Text(std::string_view text) { return {text.data(), static_cast<int32_t>(text.size())}; }

// The layout's texts copied into allocations of exactly their size, so that the sanitizer
// catches a read outside any of them.
struct ExactLayout {
  std::unique_ptr<char[]> copies[5];
  HexDumpLayout layout;
};

ExactLayout MakeExactLayout(const ReferenceHexDumpArgs& args) {
  ExactLayout exact;
  const std::string_view texts[5] = {args.input, args.linestart, args.lineend, args.spacer,
                                     args.filler};
  ByteText copied[5];
  for (int i = 0; i < 5; ++i) {
    exact.copies[i].reset(new char[texts[i].size()]);
    std::memcpy(exact.copies[i].get(), texts[i].data(), texts[i].size());
    copied[i] = {exact.copies[i].get(), static_cast<int32_t>(texts[i].size())};
  }
  exact.layout = {copied[0], args.hexlen, args.linelen, copied[1], copied[2], copied[3], copied[4]};
  return exact;
}

HexDumpLayout Layout(const ReferenceHexDumpArgs& args) {
  return {Text(args.input),   args.hexlen,       args.linelen,     Text(args.linestart),
          Text(args.lineend), Text(args.spacer), Text(args.filler)};
}

// Bytes after the output that must come back untouched: a store past the end shows here in
// every build, and beyond them to the sanitizer.
constexpr size_t kGuardLength = 64;
constexpr char kGuard = '\xA5';

// Dumps up to this long are shown whole in a failure; of longer ones, the part around the first
// difference.
constexpr size_t kShownWhole = 80;
constexpr size_t kShownAround = 24;

std::string Shown(const std::optional<std::string>& dump) {
  if (!dump) return "no dump";
  if (dump->size() <= kShownWhole) return host::Quoted(*dump);
  return std::to_string(dump->size()) + " bytes";
}

// How `actual` differs from `expected`: both whole when they are short, else their lengths and
// the bytes from a little before the first difference.
std::string Difference(const std::optional<std::string>& actual,
                       const std::optional<std::string>& expected) {
  if (!actual || !expected || (actual->size() <= kShownWhole && expected->size() <= kShownWhole))
    return "gives " + Shown(actual) + ", not " + Shown(expected);
  const size_t at = static_cast<size_t>(
      std::mismatch(actual->begin(), actual->end(), expected->begin(), expected->end()).first -
      actual->begin());
  const size_t from = at - std::min(at, kShownAround);
  return "gives " + Shown(actual) + " (" + Shown(expected) +
         " expected), first different at byte " + std::to_string(at) + ": from byte " +
         std::to_string(from) + " it gives " +
         host::Quoted(actual->substr(from, 2 * kShownAround)) + ", not " +
         host::Quoted(expected->substr(from, 2 * kShownAround));
}

// Success when `writer` writes `expected` for `layout` and leaves the bytes after it untouched:
// its first `count` bytes, the whole dump when `count` is -1; nothing when HexDumpLength refuses
// the layout (the writer isn't called then). Otherwise a failure that names the writer and says
// what it wrote.
::testing::AssertionResult Writes(const Writer& writer, const HexDumpLayout& layout,
                                  const std::optional<std::string>& expected, int64_t count = -1) {
  const int64_t length = HexDumpLength(layout);
  std::optional<std::string> actual;
  bool overran = false;
  if (length >= 0) {
    const auto size = static_cast<size_t>(count < 0 ? length : count);
    std::unique_ptr<char[]> out(new char[size + writer.slack + kGuardLength]);
    std::memset(out.get() + size, kGuard, writer.slack + kGuardLength);
    writer.write(layout, static_cast<int64_t>(size), out.get());
    overran = std::string_view(out.get() + size + writer.slack, kGuardLength) !=
              std::string(kGuardLength, kGuard);
    actual.emplace(out.get(), size);
  }
  if (actual == expected && !overran) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure() << writer.name;
  if (count >= 0) failure << " (first " << count << " bytes)";
  if (actual != expected) failure << " " << Difference(actual, expected);
  if (overran)
    failure << (actual != expected ? " and" : "") << " wrote past " << actual->size() << " bytes";
  return failure;
}

// The dump up to its first NUL, found by looking.
std::optional<std::string> TextOf(const std::optional<std::string>& dump) {
  if (!dump) return std::nullopt;
  return dump->substr(0, dump->find('\0'));
}

// Success when the kernel agrees with the reference on `args`: the text's length
// (HexDumpTextLength, the part before the first NUL), and from every writer the whole dump, its
// text and a few other prefixes, each written alone. Otherwise the first disagreement.
::testing::AssertionResult MatchesReference(const ReferenceHexDumpArgs& args) {
  const std::optional<std::string> expected = ReferenceHexDump(args);
  const ExactLayout exact = MakeExactLayout(args);
  const std::optional<std::string> text = TextOf(expected);
  const int64_t textLength = HexDumpTextLength(exact.layout);
  if (textLength != (text ? static_cast<int64_t>(text->size()) : int64_t{-1})) {
    return ::testing::AssertionFailure() << "HexDumpTextLength gives " << textLength
                                         << " where the reference's text is " << Shown(text);
  }
  for (const Writer& writer : kWriters) {
    if (::testing::AssertionResult whole = Writes(writer, exact.layout, expected); !whole)
      return whole;
    if (!expected) continue;
    const size_t size = expected->size();
    for (const size_t count :
         {text->size(), size / 2, size - std::min<size_t>(size, 1), size_t{1}}) {
      if (count > size) continue;
      if (::testing::AssertionResult prefix =
              Writes(writer, exact.layout, expected->substr(0, count), static_cast<int64_t>(count));
          !prefix)
        return prefix;
    }
  }
  return ::testing::AssertionSuccess();
}

// ---- Worked cases ----------------------------------------------------------------------------

// The reference and every writer give each worked case's dump (tests/support); the first wrong
// row stops the test, with what each of them gave for it.
TEST(HexDump, EveryWriterAndTheReferenceGiveTheWorkedDumps) {
  for (const HexDumpWorkedCase& c : HexDumpWorkedCases()) {
    const std::string expected(c.dump);
    ::testing::AssertionResult row = ::testing::AssertionSuccess();
    const std::optional<std::string> reference = ReferenceHexDump(c.layout);
    if (reference != expected) {
      row = ::testing::AssertionFailure()
            << "\n  the reference " << Difference(reference, expected);
    }
    const ExactLayout exact = MakeExactLayout(c.layout);
    for (const Writer& writer : kWriters) {
      if (::testing::AssertionResult written = Writes(writer, exact.layout, expected); !written) {
        if (row) row = ::testing::AssertionFailure();
        row << "\n  " << written.message();
      }
    }
    ASSERT_TRUE(row) << Describe(c.layout);
  }
}

TEST(HexDump, NullTextsReadAsEmptyAndNullFillerAsZero) {
  const ByteText none{nullptr, 0};
  const HexDumpLayout layout{Text("A"), 2, 2, none, none, none, none};
  for (const Writer& writer : kWriters) EXPECT_TRUE(Writes(writer, layout, "4100"));
  const HexDumpLayout noInput{none, 2, 2, none, none, none, none};
  EXPECT_EQ(HexDumpLength(noInput), 0);
}

TEST(HexDump, CountsOfZeroOrLessGiveNoDumpWhateverTheInput) {
  constexpr int32_t counts[] = {0, -1, INT32_MIN};
  for (const std::string_view input : {"AB"sv, ""sv}) {
    for (const int32_t bad : counts) {
      for (const ReferenceHexDumpArgs& args :
           {ReferenceHexDumpArgs{input, bad, 4, "", "", " ", ""},
            ReferenceHexDumpArgs{input, 2, bad, "", "", " ", ""},
            ReferenceHexDumpArgs{input, bad, bad, "", "", "", ""}}) {
        EXPECT_EQ(HexDumpLength(Layout(args)), -1) << input.size() << " " << bad;
        EXPECT_EQ(ReferenceHexDump(args), std::nullopt);
      }
    }
  }
}

// ---- Sizes -----------------------------------------------------------------------------------

// HexDumpLength reads lengths only, so a layout can claim texts far longer than any buffer.
struct LengthCase {
  int32_t inputLength, hexlen, linelen, linestartLength, lineendLength, spacerLength, fillerLength;
  int64_t expected;
};

constexpr int32_t kMax = INT32_MAX;

const LengthCase kLengthCases[] = {
    {1, kMax, 2, 0, 0, 0, 0, -1},        // two groups of 2^31-1: one line over the limit
    {1, kMax, 1, 0, 0, 0, 0, kMax},      // one group, exactly at the limit
    {1, 1, kMax, 0, 0, 0, 0, kMax},      // one line of 2^31-1 groups
    {1, 1, kMax, 1, 0, 0, 0, -1},        // ... and one byte more
    {1, 1, kMax, 0, 0, 1, 0, -1},        // spacers double the line
    {1, kMax, kMax, 0, 0, kMax, 0, -1},  // products near 2^62
    {kMax, kMax, kMax, kMax, kMax, kMax, kMax, -1},
    {(1 << 30) - 1, 1, kMax, 0, 0, 0, 0, kMax},  // 2^31-2 digits: still one line
    {1 << 30, 1, kMax, 0, 0, 0, 0, -1},          // 2^31 digits: a second line
    {(1 << 30) - 1, 1, 1, 0, 0, 0, 0, kMax - 1},
    {1 << 30, 1, 1, 0, 0, 0, 0, -1},
    {kMax, 2, 16, 0, 2, 1, 0, -1},
    {1 << 25, 2, 16, 0, 2, 1, 0, 102760448},   // 2^21 lines of 49 bytes
    {1, 4096, 4096, 0, 0, 0, kMax, 16777216},  // the filler's length never counts
    {-1, 2, 2, 0, 0, 0, 0, -1},
    {1, 2, 2, -1, 0, 0, 0, -1},
    {1, 2, 2, 0, 0, 0, -1, -1},
};

TEST(HexDump, LengthIsCheckedAgainstTheLimit) {
  static const char byte = 'A';
  const auto text = [](int32_t length) { return ByteText{&byte, length}; };
  for (const LengthCase& c : kLengthCases) {
    const HexDumpLayout layout{text(c.inputLength),
                               c.hexlen,
                               c.linelen,
                               text(c.linestartLength),
                               text(c.lineendLength),
                               text(c.spacerLength),
                               text(c.fillerLength)};
    EXPECT_EQ(HexDumpLength(layout), c.expected)
        << c.inputLength << " " << c.hexlen << " " << c.linelen << " " << c.linestartLength << " "
        << c.spacerLength;
  }
}

// One line of 2^24 characters: two digits and the filler run, which would take 64 GiB as
// linelen * hexlen copies of the filler.
TEST(HexDump, HugeLineNeedsNoScratch) {
  std::string filler(4096, '\0');
  for (size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<char>(i * 7 + i / 256);
  const HexDumpLayout layout{Text("A"), 4096, 4096, Text(""), Text(""), Text(""), Text(filler)};
  ASSERT_EQ(HexDumpLength(layout), 16777216);
  std::string expected = "41";
  while (expected.size() < 16777216) expected.append(filler, 0, 16777216 - expected.size());
  for (const Writer& writer : kWriters) {
    EXPECT_TRUE(Writes(writer, layout, expected));
  }
}

TEST(HexDump, LongLinesOfFillerGroupsMatchReference) {
  const ReferenceHexDumpArgs layouts[] = {
      {"A", 3, 1 << 20, "<", ">", "-", "wxyz!"},
      {"\x12\x34\x56", 4, 300000, "", "", " ", ""},
      {"Hello", 2, 200000, "", "\n", "", "filler of twenty-four"},
  };
  for (const ReferenceHexDumpArgs& args : layouts) {
    ASSERT_TRUE(MatchesReference(args)) << Describe(args);
  }
}

// ---- Agreement with the reference ------------------------------------------------------------

std::string SampleBytes(size_t length, uint32_t seed) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<char>((i * 37 + seed) * 2654435761u >> 13);
  return bytes;
}

// Each layout at every input length up to a few lines of 16 bytes, and a few longer: lines that
// end just before, at and after the output's end, SIMD runs cut at every point, lines longer
// than the digits encoded at a time.
TEST(HexDump, LayoutsMatchReferenceAtEveryShortLength) {
  const std::string longText = "a text longer than sixteen bytes";
  const ReferenceHexDumpArgs layouts[] = {
      {"", 2, 16, "", "\r\n", " ", ""},
      {"", 2, 16, "", "\n", "", ""},
      {"", 4, 16, "", "\r\n", "", ""},  // 64 digits a line: two 16-byte steps of digits
      {"", 2, 8, "", "\n", " ", "."},
      {"", 2, 40, "| ", " |\n", "\0"sv, "\xFF"sv},
      {"", 3, 7, "> ", "<\n", "-", "ab"},
      {"", 4, 4, "[", "]\n", ", ", "."},
      {"", 5, 3, "", "", "", "xyz"},
      {"", 1, 3, "", "\n", " ", "pq"},
      {"", 32, 1, "0x", "\n", "", ""},
      {"", 6, 3, longText, "\n", " ", ""},
      {"", 2, 4, "", longText, " ", ""},
      {"", 2, 16, "", "\n", longText, "-"},
      {"", 7, 5, "sixteen bytes ::", "sixteen bytes ;;", "sixteen bytes --", "xy"},
      {"", 9, 2, "", "\n", "0123456789", ""},  // a group and its spacer over 16 bytes
      {"", 20, 3, "", "\n", " ", "."},         // groups longer than 16
      {"", 2, 600, "", "\n", ", ", ""},
      {"", 6, 200, "", "\n", "", "-"},
  };
  std::vector<size_t> lengths;
  for (size_t length = 0; length <= 260; ++length) lengths.push_back(length);
  for (const size_t length : {511u, 512u, 513u, 1500u, 2400u, 4099u}) lengths.push_back(length);
  for (const ReferenceHexDumpArgs& layout : layouts) {
    for (const size_t length : lengths) {
      const std::string input = SampleBytes(length, static_cast<uint32_t>(layout.hexlen));
      ReferenceHexDumpArgs args = layout;
      args.input = input;
      ASSERT_TRUE(MatchesReference(args)) << Describe(args) << ", input of " << length << " bytes";
    }
  }
}

// Shapes of line for the writer that lays a line out from a template of 16-byte pieces: lines
// shorter than a piece and longer than many, groups and texts that straddle pieces, units of
// lines whose digits are odd in number, texts of any length with NULs, the longest line a
// template holds and one byte more, each at input lengths that end in a partial last line
// (filler) and that need the run of digits refilled.
TEST(HexDump, TemplateLineShapesMatchReference) {
  const std::string_view fortyWithNuls = "forty bytes of lineend\0with NULs in it\0\n"sv;
  ASSERT_EQ(fortyWithNuls.size(), 40u);
  const ReferenceHexDumpArgs shapes[] = {
      {"", 1, 1, "", "", "", ""},          // one-byte lines
      {"", 1, 3, "", "\n", " ", "."},      // 6 bytes a line
      {"", 2, 1, "", "\n", "", "-"},       // 3 bytes, two lines' digits even
      {"", 3, 1, "", "|", "", "ab"},       // 4 bytes, digits odd per line
      {"", 1, 5, "", "", "", ""},          // 5 digits and nothing else
      {"", 5, 3, "> ", "\n", " ", "xyz"},  // groups across pieces
      {"", 7, 3, "[", "]\r\n", ", ", "."},
      {"", 3, 5, "", "\n", "", "\0"},    // odd digits, a NUL filler
      {"", 4, 4, "", "", "", ""},        // exactly 16 bytes
      {"", 13, 1, "abc", "", "", ""},    // exactly 16 with a text
      {"", 1, 8, "", "\n", " ", ""},     // 16 bytes a line with a spacer
      {"", 11, 3, "", "\n", "--", "f"},  // 38 bytes
      {"", 4, 8, "| ", " |\n", " ", "."},
      {"", 8, 2, "", "\n", "  ", ""},
      {"", 1, 16, "", "\r\n", " ", ""},
      {"", 2, 8, "", "\n", " ", "  "},
      {"", 3, 7, "> ", "<\n", "-", "ab"},
      {"", 16, 4, "", "\n", " ", ""},
      {"", 2, 16, "", "\r\n", ", ", ""},
      {"", 6, 5, fortyWithNuls, fortyWithNuls, "\0", "\0\0x"},  // texts of 40, NULs
      {"", 2, 12, "", fortyWithNuls, "sixteen-byte gap", ""},
      {"", 17, 2, "", "\n", " ", "."},  // groups longer than a piece
      {"", 31, 3, "<", ">", "", "filler"},
      {"", 250, 4, "", "\n", " ", ""},     // 1004 bytes a line
      {"", 1, 512, "", "\n", " ", "."},    // 1024: the longest a template holds
      {"", 1, 512, "", "\r\n", " ", "."},  // 1025: one byte more
      {"", 2, 100, "", "\n", ",", ""},
  };
  std::vector<size_t> lengths;
  for (size_t length = 0; length <= 80; ++length) lengths.push_back(length);
  for (const size_t length : {127u, 128u, 129u, 255u, 511u, 1023u, 1024u, 1025u, 2049u, 3001u})
    lengths.push_back(length);
  for (const ReferenceHexDumpArgs& shape : shapes) {
    for (const size_t length : lengths) {
      const std::string input = SampleBytes(length, static_cast<uint32_t>(length));
      ReferenceHexDumpArgs args = shape;
      args.input = input;
      ASSERT_TRUE(MatchesReference(args)) << Describe(args) << ", input of " << length << " bytes";
    }
  }
}

TEST(HexDump, RandomLayoutsMatchReference) {
  std::mt19937 random(20240611);
  const auto uniform = [&](uint32_t low, uint32_t high) {
    return std::uniform_int_distribution<uint32_t>(low, high)(random);
  };
  const auto randomText = [&](uint32_t maxLength) {
    std::string text(uniform(0, maxLength), '\0');
    const bool printable = uniform(0, 1) != 0;
    for (char& c : text) c = static_cast<char>(printable ? uniform(32, 126) : uniform(0, 255));
    return text;
  };
  for (int round = 0; round < 4000; ++round) {
    const bool wide = uniform(0, 9) == 0;
    const std::string input = randomText(wide ? 3000 : 300);
    const std::string linestart = randomText(20);
    const std::string lineend = randomText(20);
    const std::string spacer = uniform(0, 2) == 0 ? std::string() : randomText(20);
    const std::string filler = randomText(uniform(0, 1) ? 1 : 40);
    const auto hexlen = static_cast<int32_t>(wide ? uniform(1, 100) : uniform(1, 12));
    const auto linelen = static_cast<int32_t>(wide ? uniform(1, 300) : uniform(1, 24));
    const ReferenceHexDumpArgs args{input, hexlen, linelen, linestart, lineend, spacer, filler};
    ASSERT_TRUE(MatchesReference(args))
        << "round " << round << ": " << Describe(args) << ", input of " << input.size() << " bytes";
  }
}

}  // namespace
}  // namespace korrin
