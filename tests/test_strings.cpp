// The string and memory block utilities, called through the host as a BASIC program calls
// them. The host's blocks and strings end flush against a guard page, so a read past a
// source's end faults here instead of passing silently.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/testing.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/service_calls.h"

namespace {

using host::Host;
using host::LogEntry;
using host::MemoryBlock;
using host::ServiceCallNames;
using host::String;
using namespace std::string_literals;

// An encoding code the host would never stamp by itself.
constexpr int32_t kSourceEncoding = 0x0600;

// One string holding each of the 256 byte values once, NUL and the values from 0x80 up included.
// The counter is an int because an 8-bit one could never reach 256 and end the loop.
std::string AllByteValues() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// What a string result holds: nothing for nil.
std::optional<std::string> Text(const Host& h, String s) {
  // Keeps nil apart from an empty string: nil gives nothing, a string of length 0 gives "".
  if (s.addr == 0) return std::nullopt;
  return h.Bytes(s);
}

// The same for a block. Each use also checks that the size the host reports equals the number of
// bytes it holds.
std::optional<std::string> Contents(const Host& h, MemoryBlock m) {
  if (m.addr == 0) return std::nullopt;
  EXPECT_EQ(h.Size(m), static_cast<int32_t>(h.Bytes(m).size()));
  return h.Bytes(m);
}

// The tests that run on the host the base class provides, with the checks that several of them
// share.
class StringsTest : public host::HostTest {
 protected:
  // A new result: one reference, distinct from every argument.
  void ExpectFresh(host::Address result, host::Address source) {
    // A method that handed back its argument with one more reference would fail both checks.
    EXPECT_NE(result, source);
    EXPECT_EQ(host.RefCount(result), 1);
  }

  // The method asked the host once for a block of 0 bytes and returned the block it made.
  void ExpectTheHostsZeroByteBlock(MemoryBlock result) {
    // Looks at every newMemoryBlock entry in the log, so the test must clear the log right before
    // the one call it examines.
    const std::vector<LogEntry> asks = host.Calls("newMemoryBlock");
    // A failed ASSERT leaves only this helper, before asks[0] is read from an empty list; the
    // calling test goes on.
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].args, (std::vector<uint64_t>{0}));
    EXPECT_EQ(result.addr, asks[0].result);
    // Whether the host answers a request for 0 bytes with nil or with an empty block is left to
    // the host; only a real block has a size to check.
    if (result.addr != 0) {
      EXPECT_EQ(host.Size(result), 0);
    }
  }
};

// ---- Nil arguments -------------------------------------------------------------------------

TEST_F(StringsTest, NilArgumentGivesNilWithoutCallingTheHost) {
  Host& h = host;
  h.ClearLog();
  EXPECT_EQ(h.Call<MemoryBlock>("StringToMemoryBlock", String{}), MemoryBlock{});
  EXPECT_EQ(h.Call<String>("MemoryBlockToString", MemoryBlock{}), String{});
  EXPECT_EQ(h.Call<String>("MemoryBlockToString", MemoryBlock{}, int32_t{4}), String{});
  EXPECT_EQ(h.Call<String>("CloneString", String{}), String{});
  EXPECT_EQ(h.Call<MemoryBlock>("CloneMemoryBlock", MemoryBlock{}), MemoryBlock{});
  EXPECT_EQ(h.Call<MemoryBlock>("CloneMemoryBlock", MemoryBlock{}, int32_t{4}), MemoryBlock{});
  // The list covers all six calls above: not even a size, a data pointer or an encoding was asked
  // for.
  EXPECT_EQ(ServiceCallNames(h), std::vector<std::string>{});
}

// Unlike the copying methods, these two don't stop at nil: the host receives address 0, and the
// code 7 along with it. The value returned for nil is left unchecked.
TEST_F(StringsTest, EncodingMethodsHandNilToTheHost) {
  Host& h = host;
  h.ClearLog();
  h.Call<int32_t>("GetStringEncoding", String{});
  h.Call<void>("SetStringEncoding", String{}, int32_t{7});
  const std::vector<LogEntry> gets = h.Calls("REALGetStringEncoding");
  const std::vector<LogEntry> sets = h.Calls("REALSetStringEncoding");
  ASSERT_EQ(gets.size(), 1u);
  ASSERT_EQ(sets.size(), 1u);
  // The log keeps arguments as 64-bit words, so nil shows up as 0.
  EXPECT_EQ(gets[0].args, (std::vector<uint64_t>{0}));
  EXPECT_EQ(sets[0].args, (std::vector<uint64_t>{0, 7}));
}

// ---- StringToMemoryBlock -------------------------------------------------------------------

TEST_F(StringsTest, StringToMemoryBlockCopiesEveryByteAndNoMore) {
  Host& h = host;
  // A single byte, a lone NUL, NULs inside and at the end, every byte value, and a length that
  // doesn't fit in 16 bits (70000 is more than 65535). A copy that stopped at a NUL would fail on
  // the second input already.
  for (const std::string& bytes :
       {"A"s, "\0"s, "a\0b\0"s, AllByteValues(), std::string(70000, 'x')}) {
    const String s = h.NewString(bytes, kSourceEncoding);
    h.ClearLog();
    const MemoryBlock m = h.Call<MemoryBlock>("StringToMemoryBlock", s);
    ASSERT_NE(m, MemoryBlock{}) << bytes.size() << " bytes";
    EXPECT_EQ(Contents(h, m), bytes);  // the block's size is the string's length: no NUL added
    ExpectFresh(m.addr, s.addr);
    const std::vector<LogEntry> asks = h.Calls("newMemoryBlock");
    // One request for exactly the string's length: no spare byte for a terminator and no second
    // attempt.
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(asks[0].args, (std::vector<uint64_t>{bytes.size()}));
    EXPECT_EQ(h.Bytes(s), bytes);  // the source is only read
  }
}

// An empty string isn't treated as nil: nil makes no request at all, while this makes one for 0
// bytes and passes on whatever comes back.
TEST_F(StringsTest, StringToMemoryBlockOfEmptyStringAsksForZeroBytes) {
  Host& h = host;
  const String empty = h.NewString("");
  h.ClearLog();
  const MemoryBlock m = h.Call<MemoryBlock>("StringToMemoryBlock", empty);
  ExpectTheHostsZeroByteBlock(m);
}

// ---- MemoryBlockToString -------------------------------------------------------------------

TEST_F(StringsTest, ZeroBytesRoundTripAndComeBackWithCodeZero) {
  Host& h = host;
  // Six bytes with a NUL at each end and two in the middle, so neither stopping at the first NUL
  // nor trimming the end goes unnoticed.
  const std::string bytes = "\0x\0\0y\0"s;
  const String s = h.NewString(bytes, kSourceEncoding);
  const MemoryBlock m = h.Call<MemoryBlock>("StringToMemoryBlock", s);
  // The one-argument method and the one given the exact length must agree.
  for (const String back : {h.Call<String>("MemoryBlockToString", m),
                            h.Call<String>("MemoryBlockToString", m, int32_t{6})}) {
    ASSERT_NE(back, String{});
    EXPECT_EQ(h.Bytes(back), bytes);
    // A block carries no encoding, so the source's kSourceEncoding is lost on the way and the new
    // string gets code 0.
    EXPECT_EQ(h.Encoding(back), 0);
    EXPECT_EQ(h.RefCount(back.addr), 1);
  }
}

// One call of MemoryBlockToString; an expected value of nothing stands for nil.
struct ToStringCase {
  std::string block;
  std::optional<int32_t> len;  // nothing: the one-argument method
  std::optional<std::string> expected;
};

// The string takes the smaller of len and the block's size, and nil comes out when that is 0 or
// less. For a block of 6 bytes, len 7 gives 6 bytes and len -1 gives nil; an empty block with len
// 5 gives 0 bytes, so nil.
TEST_F(StringsTest, MemoryBlockToStringTakesTheBytesWithinTheBlock) {
  const ToStringCase cases[] = {
      {"abc", {}, "abc"},
      {"a\0b"s, {}, "a\0b"s},
      {AllByteValues(), {}, AllByteValues()},
      {"", {}, std::nullopt},  // a block of 0 bytes
      {"abcdef", 3, "abc"},
      {"abcdef", 1, "a"},
      {"abcdef", 6, "abcdef"},
      {"abcdef", 7, "abcdef"},  // beyond the block: the whole block, nothing past its end
      {"abcdef", 4096, "abcdef"},
      {"abcdef", INT32_MAX, "abcdef"},
      {"abcdef", 0, std::nullopt},
      {"abcdef", -1, std::nullopt},
      {"abcdef", INT32_MIN, std::nullopt},
      {"", 5, std::nullopt},
  };
  Host& h = host;
  for (const ToStringCase& c : cases) {
    const MemoryBlock m = h.NewMemoryBlock(c.block);
    // The number of arguments picks the overload, so a missing len must lead to a call without it,
    // not to one with a default value.
    const String s = c.len ? h.Call<String>("MemoryBlockToString", m, *c.len)
                           : h.Call<String>("MemoryBlockToString", m);
    const std::string label = std::to_string(c.block.size()) + "-byte block, len " +
                              (c.len ? std::to_string(*c.len) : "none");
    EXPECT_EQ(Text(h, s), c.expected) << label;
    // Nil has neither an encoding nor a reference count to read.
    if (s.addr != 0) {
      EXPECT_EQ(h.Encoding(s), 0) << label;
      EXPECT_EQ(h.RefCount(s.addr), 1) << label;
    }
    EXPECT_EQ(h.Bytes(m), c.block) << label;
  }
}

// ---- CloneString ---------------------------------------------------------------------------

TEST_F(StringsTest, CloneStringKeepsBytesAndEncodingCode) {
  Host& h = host;
  // The code must come from the source each time: a clone that kept the host's code for new
  // strings would pass only for kNewStringEncoding, and one that always stamped 0 only for 0.
  for (const int32_t encoding : {0, kSourceEncoding, Host::kNewStringEncoding, -1}) {
    const String s = h.NewString("a\0b\xff"s, encoding);
    const String copy = h.Call<String>("CloneString", s);
    ASSERT_NE(copy, String{});
    ExpectFresh(copy.addr, s.addr);
    EXPECT_EQ(h.Bytes(copy), "a\0b\xff"s);
    EXPECT_EQ(h.Encoding(copy), encoding);
    EXPECT_EQ(h.Encoding(s), encoding);
    // The clone holds its own bytes and leaves no reference on the source behind.
    EXPECT_EQ(h.RefCount(s.addr), 1);
  }
}

// Empty strings and empty blocks differ here: cloning an empty string gives nil without asking for
// a string, while an empty block still leads to a request for 0 bytes.
TEST_F(StringsTest, CloneOfEmptyStringIsNil) {
  Host& h = host;
  const String empty = h.NewString("", kSourceEncoding);
  h.ClearLog();
  EXPECT_EQ(h.Call<String>("CloneString", empty), String{});
  EXPECT_TRUE(h.Calls("REALBuildString").empty());
}

// ---- CloneMemoryBlock ----------------------------------------------------------------------

TEST_F(StringsTest, CloneMemoryBlockCopiesTheWholeBlock) {
  Host& h = host;
  // The same kinds of content as for StringToMemoryBlock: the length comes from the block's size,
  // so NULs and sizes above 65535 must come through whole.
  for (const std::string& bytes :
       {"z"s, "abc\0def"s, AllByteValues(), std::string(70000, '\x7f')}) {
    const MemoryBlock m = h.NewMemoryBlock(bytes);
    const MemoryBlock copy = h.Call<MemoryBlock>("CloneMemoryBlock", m);
    ASSERT_NE(copy, MemoryBlock{});
    ExpectFresh(copy.addr, m.addr);
    EXPECT_EQ(Contents(h, copy), bytes);
    EXPECT_EQ(h.Bytes(m), bytes);
  }
}

TEST_F(StringsTest, CloneOfEmptyBlockIsWhatTheHostMakesOfZeroBytes) {
  Host& h = host;
  const MemoryBlock empty = h.NewMemoryBlock("");
  h.ClearLog();
  const MemoryBlock copy = h.Call<MemoryBlock>("CloneMemoryBlock", empty);
  ExpectTheHostsZeroByteBlock(copy);
}

// One call of CloneMemoryBlock with a length; expected is always exactly len bytes long.
struct CloneCase {
  std::string block;
  int32_t len;
  std::string expected;  // the clone's whole contents
};

// Here len sets the size of the result instead of only limiting it, as it does in
// MemoryBlockToString. From 6 bytes, len 4 drops the last two, and len 10 copies all 6 and adds 4
// zeros.
TEST_F(StringsTest, CloneMemoryBlockWithLengthIsExactlyLenBytes) {
  const CloneCase cases[] = {
      {"abcdef", 4, "abcd"},
      {"abcdef", 1, "a"},
      {"abcdef", 6, "abcdef"},
      {"abcdef", 10, "abcdef\0\0\0\0"s},  // past the source's end: zeros
      {"a\0c"s, 5, "a\0c\0\0"s},
      {"", 3, "\0\0\0"s},
      {"xy", 5000, "xy" + std::string(4998, '\0')},
  };
  Host& h = host;
  for (const CloneCase& c : cases) {
    const MemoryBlock m = h.NewMemoryBlock(c.block);
    const MemoryBlock copy = h.Call<MemoryBlock>("CloneMemoryBlock", m, c.len);
    ASSERT_NE(copy, MemoryBlock{}) << c.block.size() << "-byte block, len " << c.len;
    ExpectFresh(copy.addr, m.addr);
    EXPECT_EQ(Contents(h, copy), c.expected) << c.block.size() << "-byte block, len " << c.len;
    EXPECT_EQ(h.Bytes(m), c.block);
  }
}

// A length of 0 is a valid request and reaches the host; only negative lengths are turned away
// before it.
TEST_F(StringsTest, CloneWithLengthZeroIsWhatTheHostMakesOfZeroBytes) {
  Host& h = host;
  const MemoryBlock m = h.NewMemoryBlock("abc");
  h.ClearLog();
  const MemoryBlock copy = h.Call<MemoryBlock>("CloneMemoryBlock", m, int32_t{0});
  ExpectTheHostsZeroByteBlock(copy);
}

TEST_F(StringsTest, NegativeCloneLengthGivesNilWithoutAskingForABlock) {
  Host& h = host;
  const MemoryBlock m = h.NewMemoryBlock("abc");
  h.ClearLog();
  // -3 is the block's own size negated, and INT32_MIN has no positive counterpart in 32 bits, so
  // merely flipping the sign wouldn't help.
  for (const int32_t len : {-1, -3, INT32_MIN}) {
    EXPECT_EQ(h.Call<MemoryBlock>("CloneMemoryBlock", m, len), MemoryBlock{}) << len;
  }
  // The log was cleared once before the loop, so this covers all three lengths.
  EXPECT_TRUE(h.Calls("newMemoryBlock").empty());
}

// ---- Encoding codes ------------------------------------------------------------------------

TEST_F(StringsTest, EncodingCodesAreReadAndSetOnThePassedString) {
  Host& h = host;
  const String s = h.NewString("abc", kSourceEncoding);
  EXPECT_EQ(h.Call<int32_t>("GetStringEncoding", s), kSourceEncoding);
  for (const int32_t code : {0x0700, 0, -1, INT32_MIN}) {
    // Cleared in every round so that the list below holds this round's pair alone. The direct
    // reads through h.Encoding add nothing to it.
    h.ClearLog();
    h.Call<void>("SetStringEncoding", s, code);
    EXPECT_EQ(h.Encoding(s), code);  // the very object, no copy
    EXPECT_EQ(h.Call<int32_t>("GetStringEncoding", s), code);
    EXPECT_EQ(ServiceCallNames(h),
              (std::vector<std::string>{"REALSetStringEncoding", "REALGetStringEncoding"}));
  }
  // Four changes of the code touched neither the bytes nor the reference count.
  EXPECT_EQ(h.Bytes(s), "abc");
  EXPECT_EQ(h.RefCount(s.addr), 1);
}

// ---- When the host makes nothing -----------------------------------------------------------

TEST_F(StringsTest, NoNewBlockGivesNil) {
  Host& h = host;
  const String s = h.NewString("abc");
  const MemoryBlock m = h.NewMemoryBlock("abc");
  // Wrapped in lambdas so that each call runs only after its failure is set up. The lengths 2 and
  // 9 lie on either side of the 3-byte source, so both the shortened and the padded clone meet the
  // missing block.
  const std::function<MemoryBlock()> calls[] = {
      [&] { return h.Call<MemoryBlock>("StringToMemoryBlock", s); },
      [&] { return h.Call<MemoryBlock>("CloneMemoryBlock", m); },
      [&] { return h.Call<MemoryBlock>("CloneMemoryBlock", m, int32_t{2}); },
      [&] { return h.Call<MemoryBlock>("CloneMemoryBlock", m, int32_t{9}); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    // Set anew in each round, because one failure serves one request. The source objects were made
    // before the loop and so aren't affected.
    h.FailNth("newMemoryBlock", 1);
    EXPECT_EQ(calls[i](), MemoryBlock{}) << "call " << i;
  }
}

// A new string is first built and then stamped with its code. When the build gives nil, the second
// step must be left out, or the host would be asked to stamp a string that doesn't exist.
TEST_F(StringsTest, NoNewStringGivesNilAndStampsNothing) {
  Host& h = host;
  const String s = h.NewString("abc", kSourceEncoding);
  const MemoryBlock m = h.NewMemoryBlock("abc");
  h.ClearLog();
  const std::function<String()> calls[] = {
      [&] { return h.Call<String>("MemoryBlockToString", m); },
      [&] { return h.Call<String>("MemoryBlockToString", m, int32_t{2}); },
      [&] { return h.Call<String>("CloneString", s); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    h.FailNth("REALBuildString", 1);
    EXPECT_EQ(calls[i](), String{}) << "call " << i;
  }
  EXPECT_TRUE(h.Calls("REALSetStringEncoding").empty());
  // One attempt for each of the three calls, with no retry after a failure.
  EXPECT_EQ(h.Calls("REALBuildString").size(), 3u);
}

// ---- Services the host doesn't offer -------------------------------------------------------
// Each case loads the plug-in's file afresh, so its bindings start empty, with one service
// withdrawn.

class UnboundServiceTest : public ::testing::Test {
 protected:
  // The service goes first and the plug-in loads second, so no lookup by the plug-in can find it.
  // Each test must call this before its first h_.Call.
  void Load(const std::string& withdrawn) {
    h_.Withdraw(withdrawn);
    host::LoadPluginFile(h_);
  }
  void TearDown() override {
    // The host's own accounting is checked after every test, so a missing service mustn't leave
    // objects or references unaccounted for.
    const std::vector<std::string> faults = h_.CheckAccounting();
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  }
  // The framework builds a new fixture for each test, so a service withdrawn in one is there again
  // in the next.
  Host h_;
};

TEST_F(UnboundServiceTest, NoNewMemoryBlock) {
  Load("newMemoryBlock");
  const String s = h_.NewString("abc");
  const MemoryBlock m = h_.NewMemoryBlock("abc");
  EXPECT_EQ(h_.Call<MemoryBlock>("StringToMemoryBlock", s), MemoryBlock{});
  EXPECT_EQ(h_.Call<MemoryBlock>("CloneMemoryBlock", m), MemoryBlock{});
  EXPECT_EQ(h_.Call<MemoryBlock>("CloneMemoryBlock", m, int32_t{5}), MemoryBlock{});
  // Three calls, three lookups: a lookup that finds nothing isn't remembered as final.
  EXPECT_EQ(h_.RequestCount("newMemoryBlock"), 3);  // asked again at every call
}

// The sizes are still known, so blocks of the right length are made, but no byte can be read or
// written. Strings need the source's bytes and come back nil.
TEST_F(UnboundServiceTest, NoDataPointer) {
  Load("memoryBlockGetPtr");
  const String s = h_.NewString("abc");
  const MemoryBlock m = h_.NewMemoryBlock("abc");
  EXPECT_EQ(h_.Call<String>("MemoryBlockToString", m), String{});
  EXPECT_EQ(h_.Call<String>("MemoryBlockToString", m, int32_t{2}), String{});
  // Nothing can be copied: the blocks come back as the host made them.
  const auto fresh = [](size_t n) {
    // The filler the host puts in a new block; finding it unchanged shows that neither a copy nor
    // zero padding took place.
    return std::string(n, static_cast<char>(Host::kFreshBlockByte));
  };
  EXPECT_EQ(Contents(h_, h_.Call<MemoryBlock>("StringToMemoryBlock", s)), fresh(3));
  EXPECT_EQ(Contents(h_, h_.Call<MemoryBlock>("CloneMemoryBlock", m)), fresh(3));
  EXPECT_EQ(Contents(h_, h_.Call<MemoryBlock>("CloneMemoryBlock", m, int32_t{2})), fresh(2));
}

TEST_F(UnboundServiceTest, NoBlockSize) {
  Load("memoryBlockGetSize");
  const MemoryBlock m = h_.NewMemoryBlock("abc");
  // A size of 0: no string, and no byte of the source may be read.
  EXPECT_EQ(h_.Call<String>("MemoryBlockToString", m), String{});
  EXPECT_EQ(h_.Call<String>("MemoryBlockToString", m, int32_t{2}), String{});
  // With the size read as 0, the clone is a request for 0 bytes, and as above the host may answer
  // it with nil or an empty block.
  const MemoryBlock copy = h_.Call<MemoryBlock>("CloneMemoryBlock", m);
  if (copy.addr != 0) {
    EXPECT_EQ(h_.Size(copy), 0);
  }
  // The source counts as empty, so both bytes asked for are padding: zeros, not "ab".
  EXPECT_EQ(Contents(h_, h_.Call<MemoryBlock>("CloneMemoryBlock", m, int32_t{2})), "\0\0"s);
}

TEST_F(UnboundServiceTest, NoEncodingReader) {
  Load("REALGetStringEncoding");
  const String s = h_.NewString("abc", kSourceEncoding);
  // A code that can't be read counts as 0, although the string carries kSourceEncoding.
  EXPECT_EQ(h_.Call<int32_t>("GetStringEncoding", s), 0);
  const String copy = h_.Call<String>("CloneString", s);
  ASSERT_NE(copy, String{});
  EXPECT_EQ(h_.Bytes(copy), "abc");
  // The clone is still made and stamped with the 0 that stood in for the unreadable code.
  EXPECT_EQ(h_.Encoding(copy), 0);
}

TEST_F(UnboundServiceTest, NoEncodingStamp) {
  Load("REALSetStringEncoding");
  const String s = h_.NewString("abc", kSourceEncoding);
  h_.Call<void>("SetStringEncoding", s, int32_t{0x0700});
  // Without the service the call does nothing, and the string keeps its old code.
  EXPECT_EQ(h_.Encoding(s), kSourceEncoding);
  // New strings keep the code the host gave them.
  const String fromBlock = h_.Call<String>("MemoryBlockToString", h_.NewMemoryBlock("xy"));
  ASSERT_NE(fromBlock, String{});
  EXPECT_EQ(h_.Bytes(fromBlock), "xy");
  // With the service present, a string made from a block ends with code 0; the host's own code
  // here shows that the 0 comes from a separate stamp after the string is built.
  EXPECT_EQ(h_.Encoding(fromBlock), Host::kNewStringEncoding);
}

TEST_F(UnboundServiceTest, NoStringBuilder) {
  Load("REALBuildString");
  const String s = h_.NewString("abc");
  const MemoryBlock m = h_.NewMemoryBlock("abc");
  EXPECT_EQ(h_.Call<String>("MemoryBlockToString", m), String{});
  EXPECT_EQ(h_.Call<String>("MemoryBlockToString", m, int32_t{3}), String{});
  EXPECT_EQ(h_.Call<String>("CloneString", s), String{});
  // With no string built, no stamp may be tried, just as when a single build fails.
  EXPECT_TRUE(h_.Calls("REALSetStringEncoding").empty());
}

}  // namespace
