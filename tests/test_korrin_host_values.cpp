// korrin-host's words and values: what each argument spelling gives, what is refused, and the
// printed forms, which read back as the same value.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "arguments.h"
#include "crash.h"
#include "host/loader.h"
#include "host/testing.h"
#include "host/text.h"
#include "host_objects.h"
#include "show.h"

namespace {

using tool::FormatDouble;
using tool::FormatInteger;
using tool::ParseDouble;
using tool::ParseHexBytes;
using tool::ParseInteger;
using tool::ParseText;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Decimal words must fit the signed range, while hex and binary words without a sign are read as
// 32-bit patterns, so 0xFFFFFFFF gives -1 and 0x80000000 gives kMin. After a minus sign the digits
// are a magnitude to negate: -0x10 gives -16, and -0x80000000 lands on kMin exactly.
TEST(KorrinHostWords, Integers) {
  const struct {
    const char* word;
    std::int32_t value;
  } cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+7", 7},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", kMin},
      {"0xF1", 241},
      {"0XfF", 255},
      {"&hE3", 227},
      {"-0x10", -16},
      {"0xFFFFFFFF", -1},
      {"0x80000000", kMin},
      {"-0x80000000", kMin},
      {"0b101", 5},
      {"&B11", 3},
      {"0b11111111111111111111111111111111", -1},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(ParseInteger(c.word, &why), std::optional<std::int32_t>(c.value))
        << c.word << ": " << why;
  }
}

// The range words sit one step past what is accepted: 2147483648 is refused in decimal although
// 0x80000000 is taken as a pattern, 0x100000000 needs 33 bits, and -0x80000001 is one below kMin.
// Spaces at either end are refused, not trimmed, and a number followed by other characters is
// refused whole.
TEST(KorrinHostWords, IntegersRefused) {
  for (const char* word :
       {"", "-", "+", "0x", "&h", "2147483648", "-2147483649", "0x100000000", "-0x80000001",
        "99999999999999999999999", "12a", " 1", "1 ", "1.0", "0b2", "0xg", "--1", "1e3"}) {
    std::string why;
    EXPECT_FALSE(ParseInteger(word, &why).has_value()) << "'" << word << "'";
    EXPECT_FALSE(why.empty()) << "'" << word << "' is refused without a reason";
  }
  std::string why;
  // 4294967296 is 2^32, whose low 32 bits are all zero, so code that cut it down would return 0.
  // The reason must name the range, not the spelling.
  ParseInteger("4294967296", &why);
  EXPECT_NE(why.find("out of range"), std::string::npos) << why;
}

// A printed integer's hex form reads back as the same integer.
TEST(KorrinHostWords, PrintedIntegersReadBack) {
  const std::int32_t values[] = {0, 1, -1, 227, -9, 2147483647, kMin};
  const struct {
    std::int32_t value;
    const char* text;
  } printed[] = {
      {227, "227 (0x000000E3)"}, {-1, "-1 (0xFFFFFFFF)"}, {kMin, "-2147483648 (0x80000000)"}};
  for (const auto& p : printed) EXPECT_EQ(FormatInteger(p.value), p.text);
  for (std::int32_t v : values) {
    const std::string text = FormatInteger(v);
    // Ten characters are "0x" and eight digits: in "-1 (0xFFFFFFFF)" the bracket is at index 3, so
    // the copy starts at index 4 and leaves out the closing bracket.
    const std::string hex = text.substr(text.find('(') + 1, 10);
    EXPECT_EQ(ParseInteger(hex, nullptr), v) << text;
    EXPECT_EQ(ParseInteger(text.substr(0, text.find(' ')), nullptr), v) << text;
  }
}

TEST(KorrinHostWords, Doubles) {
  const struct {
    const char* word;
    // Expected values are bit patterns because == on doubles calls -0.0 and 0.0 equal and a NaN
    // unequal to itself. The hex float 0x1.8p3 is 1.5 times 8, or 12, hence 0x4028000000000000;
    // the bits: words name the pattern itself, which is how the signalling NaN 0x7FF0000000000001
    // can be asked for.
    std::uint64_t bits;
  } cases[] = {
      {"1.5", 0x3FF8000000000000},
      {"-0.0", 0x8000000000000000},
      {"0", 0},
      {"+2", 0x4000000000000000},
      {".5", 0x3FE0000000000000},
      {"1e308", 0x7FE1CCF385EBC8A0},
      {"4.9e-324", 1},
      {"0.1", 0x3FB999999999999A},
      {"nan", 0x7FF8000000000000},
      {"NaN", 0x7FF8000000000000},
      {"-nan", 0xFFF8000000000000},
      {"inf", 0x7FF0000000000000},
      {"-Infinity", 0xFFF0000000000000},
      {"0x1.8p3", 0x4028000000000000},
      {"-0x1p-1074", 0x8000000000000001},
      {"0X10", 0x4030000000000000},
      {"bits:0x7FF0000000000001", 0x7FF0000000000001},
      {"bits:0x1", 1},
  };
  for (const auto& c : cases) {
    std::string why;
    const std::optional<double> d = ParseDouble(c.word, &why);
    ASSERT_TRUE(d.has_value()) << c.word << ": " << why;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*d), c.bits) << c.word;
  }
}

// Overflow and underflow to zero are both refusals: 1e999 is beyond the largest double, and 2e-324
// is under half the smallest subnormal, about 4.9e-324, so it would round to 0. A bits: word needs
// its 0x and must fit 64 bits; 0x12345678901234567 has 17 digits, one too many.
TEST(KorrinHostWords, DoublesRefused) {
  for (const char* word :
       {"", "+", "-", "--1", "+-1", "1e999", "-1e999", "2e-324", "0x", "0xp1", "abc", "1.5x", " 1",
        "1,5", "nanx", "bits:7FF", "bits:0x", "bits:0x12345678901234567", "bits:0xZ"}) {
    std::string why;
    EXPECT_FALSE(ParseDouble(word, &why).has_value()) << "'" << word << "'";
    EXPECT_FALSE(why.empty()) << "'" << word << "'";
  }
}

// Seventeen significant digits: the printed number reads back bit for bit.
TEST(KorrinHostWords, PrintedDoublesReadBack) {
  const struct {
    double value;
    const char* text;
  } printed[] = {
      {0.1, "0.10000000000000001 (bits 0x3FB999999999999A)"},
      {-0.0, "-0 (bits 0x8000000000000000)"},
      {std::numeric_limits<double>::infinity(), "inf (bits 0x7FF0000000000000)"},
      {2432902008176640000.0, "2.43290200817664e+18 (bits 0x43C0E1B3BE415A00)"},
  };
  for (const auto& p : printed) EXPECT_EQ(FormatDouble(p.value), p.text);
  // In order: 0.1, the smallest subnormal, the largest finite double, the neighbour of -1 away
  // from zero, the largest subnormal, 2^53 + 2 and minus infinity.
  const std::uint64_t patterns[] = {0x3FB999999999999A, 0x0000000000000001, 0x7FEFFFFFFFFFFFFF,
                                    0xBFF0000000000001, 0x000FFFFFFFFFFFFF, 0x4340000000000001,
                                    0xFFF0000000000000};
  for (std::uint64_t bits : patterns) {
    const std::string text = FormatDouble(std::bit_cast<double>(bits));
    const std::optional<double> back = ParseDouble(text.substr(0, text.find(' ')), nullptr);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), bits) << text;
  }
}

// One pair of enclosing quotes is taken off and quotes inside stay as text, so "a"b" gives a"b,
// while a single quote on its own is kept. Escapes are decoded with or without the enclosing
// quotes.
TEST(KorrinHostWords, Text) {
  const struct {
    const char* word;
    std::string text;
  } cases[] = {
      {"abc", "abc"},
      {"", ""},
      {"a b", "a b"},
      {R"(a\tb)", "a\tb"},
      {R"(\r\n\t\\\")", "\r\n\t\\\""},
      {R"(\0)", std::string(1, '\0')},
      {R"(a\0b)", std::string("a\0b", 3)},
      {R"(\x41\xfF\x00)", std::string("A\xff\0", 3)},
      {"nil", "nil"},  // ParseText reads text; nil is a handle, decided before
      {R"("nil")", "nil"},
      {R"("")", ""},
      {R"("a"b")", "a\"b"},
      {R"(")", "\""},
      {R"(a"b)", "a\"b"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(ParseText(c.word, &why), std::optional<std::string>(c.text)) << c.word << ": " << why;
  }
  // Each word has an escape that cannot be completed or is not known: a backslash at the end, the
  // letter q, or \x without two hex digits. A refusal is expected in place of passing the
  // characters through.
  for (const char* word : {R"(\)", R"(a\)", R"(\q)", R"(\x4)", R"(\xg0)", R"("\")"}) {
    std::string why;
    EXPECT_FALSE(ParseText(word, &why).has_value()) << word;
    EXPECT_FALSE(why.empty()) << word;
  }
}

// Every byte value survives printing and reading back.
TEST(KorrinHostWords, QuotedTextReadsBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string quoted = host::Quoted(all);
  // Where char is signed, bytes from 0x80 up are negative and fail the first half of the test;
  // where it is unsigned they fail the second.
  for (char c : quoted) EXPECT_TRUE(c >= 0x20 && c < 0x7f) << "an unprintable byte in the output";
  EXPECT_EQ(ParseText(quoted, nullptr), std::optional<std::string>(all));
  EXPECT_EQ(host::Quoted(std::string("41 42 .. ..|")), "\"41 42 .. ..|\"");
  // The length 9 carries the literal past its zero byte. Named escapes are used where there is
  // one, and the other unprintable bytes come out as \x with two upper-case digits.
  EXPECT_EQ(host::Quoted(std::string("a\"\\\r\n\t\0\x7f\x80", 9)), R"("a\"\\\r\n\t\0\x7F\x80")");
  EXPECT_EQ(tool::FormatText("AB", 0), R"("AB" (2 bytes, encoding 0))");
  EXPECT_EQ(tool::FormatText("A", 0x08000100), R"("A" (1 byte, encoding 134217984 (0x08000100)))");
}

// Separators may stand between bytes but not inside one: "41:42-43,44" gives four bytes, "4 1" is
// refused. An empty word is a block of no bytes, not an error.
TEST(KorrinHostWords, HexBytes) {
  const struct {
    const char* word;
    std::string bytes;
  } cases[] = {
      {"41 42 43", "ABC"},
      {"414243", "ABC"},
      {"41:42-43,44", "ABCD"},
      {"", ""},
      {"  ff\t00 ", std::string("\xff\0", 2)},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(ParseHexBytes(c.word, &why), std::optional<std::string>(c.bytes))
        << c.word << ": " << why;
  }
  for (const char* word : {"4", "41 4", "4 1", "0g", "0x41", "41;42"}) {
    std::string why;
    EXPECT_FALSE(ParseHexBytes(word, &why).has_value()) << word;
    EXPECT_FALSE(why.empty()) << word;
  }
  EXPECT_EQ(tool::FormatBlock(std::string("\x01\xab", 2)), "memoryblock of 2 bytes: 01 AB");
  EXPECT_EQ(tool::FormatBlock(""), "memoryblock of 0 bytes");
}

// Words made into the host's objects, as arguments of each declared type.
class KorrinHostValues : public host::BareHostTest {
 protected:
  // Runs MakeValue on the fixture's host and passes on its answer; a refusal leaves its reason in
  // last_why, and a success leaves last_why as it was.
  std::optional<host::Value> Make(const char* type, const char* word,
                                  tool::ArgumentOptions o = {}) {
    std::string why;
    std::optional<host::Value> v = tool::MakeValue(host, type, word, o, &why);
    if (!v) last_why = why;
    return v;
  }
  std::string last_why;
};

TEST_F(KorrinHostValues, StringsCarryTheOptions) {
  const std::optional<host::Value> v = Make("string", R"(a\tb)", {3, 0x0600});
  ASSERT_TRUE(v.has_value());
  const host::String s = std::get<host::String>(*v);
  EXPECT_EQ(host.Bytes(s), "a\tb");
  EXPECT_EQ(host.Encoding(s), 0x0600);
  EXPECT_EQ(host.RefCount(s.addr), 3);
  EXPECT_EQ(tool::DescribeValue(host, *v), R"("a\tb" (3 bytes, encoding 1536 (0x00000600)))");

  EXPECT_EQ(std::get<host::String>(*Make("string", "nil")).addr, 0u);
  const host::String empty = std::get<host::String>(*Make("string", ""));
  EXPECT_NE(empty.addr, 0u) << "an empty word is an empty string, not nil";
  EXPECT_EQ(host.Bytes(std::get<host::String>(*Make("string", R"("nil")"))), "nil");
}

TEST_F(KorrinHostValues, OtherObjects) {
  const host::MemoryBlock m = std::get<host::MemoryBlock>(*Make("memoryblock", "00 ff"));
  EXPECT_EQ(host.Bytes(m), std::string("\0\xff", 2));
  EXPECT_EQ(std::get<host::MemoryBlock>(*Make("memoryblock", "nil")).addr, 0u);

  const host::FolderItem f =
      std::get<host::FolderItem>(*Make("folderitem", R"(C:\new folder\x.txt)"));
  EXPECT_EQ(host.Path(f), std::optional<std::string>(R"(C:\new folder\x.txt)"))
      << "paths take no escapes";
  EXPECT_EQ(host.Path(std::get<host::FolderItem>(*Make("folderitem", R"("nil")"))),
            std::optional<std::string>("nil"));

  EXPECT_NE(std::get<host::Picture>(*Make("picture", "new")).addr, 0u);
  EXPECT_EQ(std::get<host::Picture>(*Make("picture", "nil")).addr, 0u);

  // An object parameter takes any object.
  const host::Object plain = std::get<host::Object>(*Make("object", "new", {2, 0}));
  EXPECT_EQ(host.RefCount(plain.addr), 2);
  // The word names the kind to make, then its content. The object handle shares its address with
  // the string, so wrapping that address as a host::String reaches the bytes.
  const host::Object text = std::get<host::Object>(*Make("object", "string:abc"));
  EXPECT_EQ(host.Bytes(host::String{text.addr}), "abc");
  const host::Object item = std::get<host::Object>(*Make("object", "FolderItem:C:\\"));
  EXPECT_EQ(host.Path(host::FolderItem{item.addr}), std::optional<std::string>("C:\\"));
}

// For an object parameter the prefix must name a kind of object that can be made, so integer:5 and
// object:new are refused, and string:\q fails on the bad escape in its content. Currency 5 and
// TimeZone new are refused with a reason too.
TEST_F(KorrinHostValues, WordsThatMakeNothing) {
  const struct {
    const char* type;
    const char* word;
  } cases[] = {
      {"picture", "yes"},       {"object", "abc"},        {"object", "integer:5"},
      {"object", "object:new"}, {"object", "string:\\q"}, {"TimeZone", "new"},
      {"currency", "5"},        {"memoryblock", "abc"},   {"boolean", "yes"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Make(c.type, c.word).has_value()) << c.type << " " << c.word;
    EXPECT_FALSE(last_why.empty());
  }
  EXPECT_EQ(std::get<bool>(*Make("boolean", "TRUE")), true);
  EXPECT_EQ(std::get<bool>(*Make("boolean", "0")), false);
}

// Choosing among overloads reads the words without making anything: it agrees with MakeValue
// on every word, yet no object is made and no constructor runs.
class KorrinHostWordsFit : public host::HostTest {};

TEST_F(KorrinHostWordsFit, AgreesWithMakeValueAndMakesNothing) {
  const struct {
    const char* type;
    const char* word;
  } cases[] = {
      {"integer", "0x10"},      {"integer", "x"},         {"double", "nan"},
      {"string", "a\\tb"},      {"string", "\\q"},        {"string", "nil"},
      {"memoryblock", "00 ff"}, {"memoryblock", "abc"},   {"folderitem", "C:\\"},
      {"picture", "new"},       {"picture", "yes"},       {"object", "new"},
      {"object", "string:abc"}, {"object", "string:\\q"}, {"object", "integer:5"},
      {"object", "abc"},        {"timezone", "new"},      {"timezone", "nil"},
      {"timezone", "now"},      {"currency", "5"},
  };
  for (const auto& c : cases) {
    // Counted afresh for each case, since the MakeValue call at the end of the previous one may
    // have left objects alive.
    const int before = host.LiveObjectCount();
    std::string fitWhy;
    const bool fits = tool::WordFits(host, c.type, c.word, &fitWhy);
    EXPECT_EQ(host.LiveObjectCount(), before) << c.type << " " << c.word << ": something was made";
    std::string makeWhy;
    EXPECT_EQ(fits, tool::MakeValue(host, c.type, c.word, {}, &makeWhy).has_value())
        << c.type << " " << c.word;
    EXPECT_EQ(fitWhy, makeWhy) << c.type << " " << c.word;
  }
}

// --- paths and text on Windows -------------------------------------------------------------------

#if defined(_WIN32)
// The command line comes as UTF-16 and paths go back to the system as UTF-16: every name the
// file system can hold makes the trip, an unpaired surrogate included (as WTF-8).
TEST(KorrinHostPathText, Utf16AndUtf8BothWays) {
  const struct {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"", ""},
      {L"C:\\Plugins\\KorrinPlugin.dll", "C:\\Plugins\\KorrinPlugin.dll"},
      {L"\u00fcn\u00ef", "\xC3\xBCn\xC3\xAF"},        // two bytes a letter
      {L"\u6f22\u5b57", "\xE6\xBC\xA2\xE5\xAD\x97"},  // three
      {L"\xD834\xDD1E", "\xF0\x9D\x84\x9E"},          // a surrogate pair: four
      {std::wstring(L"a\xD800") + L"b", "a\xED\xA0\x80" + std::string("b")},  // unpaired: WTF-8
      {L"\xDC00", "\xED\xB0\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::Utf8FromWide(c.wide), c.utf8);
    EXPECT_EQ(host::WideFromUtf8(c.utf8), c.wide);
  }
}
#endif

// --- crash reports -------------------------------------------------------------------------------

#if !defined(__SANITIZE_ADDRESS__)  // (AddressSanitizer takes crashes over, and no handler is set)

volatile std::uintptr_t nowhere = 0x10;

// A fault in this program's own code, which for the handlers is korrin-host's.
int ReadNowhere() { return *reinterpret_cast<volatile int*>(nowhere); }

// The handlers judge by the address that faulted, not by what was running: a fault in
// korrin-host's code is the tool's (exit 5) even while the plug-in's call is on, and a fault in
// the plug-in's image is the plug-in's (exit 4).
TEST(KorrinHostCrashReportsDeathTest, TheFaultingAddressSaysWhoseCrashItIs) {
  // In this style the child process starts the test program again and runs up to the death test,
  // so the crash handlers are set in the child and the parent goes on without them.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // ReadNowhere faults at an instruction inside this program, so although the phase names a
  // plug-in call, the expected exit code is 5.
  EXPECT_EXIT(
      {
        tool::SetUpCrashReports();
        tool::SetPhase("the call of Crash");
        ReadNowhere();
      },
      testing::ExitedWithCode(5),
      "korrin-host: korrin-host itself crashed during the call of Crash .*in korrin-host.: a "
      "fault of the tool, not of the plug-in");
  // The same fault as above, but the program's own address range has been noted as the plug-in's,
  // which alone turns the exit code to 4.
  EXPECT_EXIT(
      {
        tool::SetUpCrashReports();
        tool::NotePluginImage(host::ProgramImageRange());  // as if this code were the plug-in's
        tool::SetPhase("the call of Crash");
        ReadNowhere();
      },
      testing::ExitedWithCode(4),
      "korrin-host: the plug-in crashed during the call of Crash .*in the plug-in");
  // With no SetPhase call the report falls back to "its own work".
  EXPECT_EXIT(
      {
        tool::SetUpCrashReports();
        ReadNowhere();
      },
      testing::ExitedWithCode(5), "korrin-host itself crashed during its own work");
}

#endif

}  // namespace
