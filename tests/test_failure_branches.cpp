// The failures no ordinary call meets, each made to happen once: Hexstring's scratch storage
// refused at every size it asks for, the host refusing the string after a scratch taken from
// the heap, the stock font missing, and the host withholding the data of one memory block of
// the several a copy touches.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/testing.h"
#include "tests/support/plugin_under_test.h"

#if !defined(_WIN32)
#include "tests/support/fake_platform.h"
#endif

namespace {

using host::Host;
using host::MemoryBlock;
using host::String;
using namespace std::string_literals;

// A Hexstring layout with no line start, spacer or filler of its own.
struct Dump {
  std::string input;
  int32_t hexlen;
  int32_t linelen;
  std::string lineend;
};

class FailureBranchesTest : public host::HostTest {
 protected:
  // The result's bytes; nothing for nil.
  std::optional<std::string> Hexstring(const Dump& d) {
    const String input = host.NewString(d.input);
    const String lineend = host.NewString(d.lineend);
    const String result = host.Call<String>("Hexstring", input, d.hexlen, d.linelen, String{},
                                            lineend, String{}, String{});
    if (result.addr == 0) return std::nullopt;
    return host.Bytes(result);
  }
};

// Every dump here is larger than a call's own frame holds, so each takes a heap scratch.
const Dump kHeapDumps[] = {
    {std::string(2033, 'a'), 2, 1, ""},         // 4066 bytes and the writer's slack: past 4096
    {std::string(5000, '\x7F'), 2, 8, "\r\n"},  // 12500 bytes in lines
    {std::string(1 << 20, 'z'), 64, 16, "\n"},  // 2 MiB and a little
    {std::string(3, 'A'), 1 << 24, 1, ""},      // 16 MiB: 6 digits, then filler
};

TEST_F(FailureBranchesTest, TheStringRefusedAfterAHeapScratchGivesNil) {
  for (const Dump& d : kHeapDumps) {
    SCOPED_TRACE(d.input.size());
    host.ClearLog();
    host.FailNth("REALBuildString", 1);
    EXPECT_EQ(Hexstring(d), std::nullopt);
    EXPECT_EQ(host.Calls("REALBuildString").size(), 1u);
    EXPECT_TRUE(host.Calls("REALSetStringEncoding").empty());
#if !defined(_WIN32)
    EXPECT_EQ(korrin::fake::Platform().scratchHeld, 0) << "the scratch was given back";
#endif
    EXPECT_NE(Hexstring(d), std::nullopt) << "the next call is served again";
  }
}

#if !defined(_WIN32)

using korrin::fake::Platform;

TEST_F(FailureBranchesTest, ScratchRefusedAtEverySizeGivesNil) {
  for (const Dump& d : kHeapDumps) {
    SCOPED_TRACE(d.input.size());
    Platform().scratchSizes.clear();
    const std::optional<std::string> whole = Hexstring(d);
    ASSERT_TRUE(whole.has_value());
    ASSERT_EQ(Platform().scratchSizes.size(), 1u) << "one scratch a call";
    const std::size_t size = Platform().scratchSizes[0];
    EXPECT_GT(size, whole->size()) << "the dump and the writer's slack";
    EXPECT_EQ(Platform().scratchHeld, 0);

    // Refused at exactly the size asked for: nil, and the host is asked for nothing.
    Platform().scratchFailsFrom = size;
    host.ClearLog();
    EXPECT_EQ(Hexstring(d), std::nullopt);
    EXPECT_TRUE(host.Calls("REALBuildString").empty());
    EXPECT_EQ(Platform().scratchHeld, 0);

    // One byte more is granted: the same dump again.
    Platform().scratchFailsFrom = size + 1;
    EXPECT_EQ(Hexstring(d), whole);
    Platform().scratchFailsFrom = SIZE_MAX;
  }
}

// The longest dump a host string holds, 2147483647 bytes: its scratch refused (as a 32-bit
// process without large addresses refuses it) gives nil before anything is written.
TEST_F(FailureBranchesTest, TheLongestDumpsScratchRefusedGivesNil) {
  Platform().scratchFailsFrom = 0;
  Platform().scratchSizes.clear();
  host.ClearLog();
  EXPECT_EQ(Hexstring({"A", 2147483646, 1, "x"}), std::nullopt);
  ASSERT_EQ(Platform().scratchSizes.size(), 1u);
  EXPECT_GT(Platform().scratchSizes[0], std::size_t{2147483647});
  EXPECT_TRUE(host.Calls("REALBuildString").empty());
}

// A dump that fits the call's frame takes no scratch: refusing every one changes nothing.
TEST_F(FailureBranchesTest, AFrameSizedDumpTakesNoScratch) {
  Platform().scratchFailsFrom = 0;
  Platform().scratchSizes.clear();
  EXPECT_EQ(Hexstring({"Hello", 2, 4, "<"}), "48656C6C<6F000000<");
  std::string digits;
  for (int i = 0; i < 2032; ++i) digits += "61";
  EXPECT_EQ(Hexstring({std::string(2032, 'a'), 2, 1, ""}), digits);  // 4064 and the slack: 4096
  EXPECT_TRUE(Platform().scratchSizes.empty());
}

TEST_F(FailureBranchesTest, NoStockFontGivesNilAndAsksForNoRecord) {
  Platform().stockObjectSucceeds = false;
  EXPECT_EQ(host.Call<String>("SystemFont"), String{});
  EXPECT_EQ(Platform().stockObjectRequests, std::vector<int32_t>{13});  // SYSTEM_FONT
  EXPECT_TRUE(Platform().getObjectSizes.empty());
  Platform().stockObjectSucceeds = true;
  const String font = host.Call<String>("SystemFont");
  ASSERT_NE(font, String{});
  EXPECT_EQ(host.Bytes(font), "System");
}

// The recordings keep the latest calls only, so a long run holds the fake's memory at one size.
TEST_F(FailureBranchesTest, RecordingsKeepTheLatestCalls) {
  const auto most = static_cast<int>(korrin::fake::kMostRecorded);
  for (int i = 0; i < 3 * most; ++i) host.Call<void>("Delay", i / 1000.0);
  ASSERT_EQ(Platform().sleeps.size(), korrin::fake::kMostRecorded);
  EXPECT_EQ(Platform().sleeps.front(), static_cast<uint32_t>(2 * most));
  EXPECT_EQ(Platform().sleeps.back(), static_cast<uint32_t>(3 * most - 1));
}

#endif  // !_WIN32

// Each copying method with the k-th of its memoryBlockGetPtr calls answered nil: the source's
// data withheld, nothing is read and the new block is zeros; the new block's withheld, it comes
// back as the host made it.
TEST_F(FailureBranchesTest, OneBlocksDataWithheld) {
  Host& h = host;
  const auto fresh = [](std::size_t n) {
    return std::string(n, static_cast<char>(Host::kFreshBlockByte));
  };
  struct Case {
    const char* what;
    int k;     // which memoryBlockGetPtr call answers nil
    int asks;  // how many the method makes
    std::function<std::optional<std::string>()> call;
    std::optional<std::string> expected;
  };
  const auto block = [&](MemoryBlock m) -> std::optional<std::string> {
    if (m.addr == 0) return std::nullopt;
    return h.Bytes(m);
  };
  const auto text = [&](String s) -> std::optional<std::string> {
    if (s.addr == 0) return std::nullopt;
    return h.Bytes(s);
  };
  const Case cases[] = {
      {"MemoryBlockToString(m)", 1, 1,
       [&] { return text(h.Call<String>("MemoryBlockToString", h.NewMemoryBlock("abc"))); },
       std::nullopt},
      {"MemoryBlockToString(m, 2)", 1, 1,
       [&] {
         return text(h.Call<String>("MemoryBlockToString", h.NewMemoryBlock("abc"), int32_t{2}));
       },
       std::nullopt},
      {"StringToMemoryBlock(s)", 1, 1,
       [&] { return block(h.Call<MemoryBlock>("StringToMemoryBlock", h.NewString("abc"))); },
       fresh(3)},
      {"CloneMemoryBlock(m), the source's", 1, 2,
       [&] { return block(h.Call<MemoryBlock>("CloneMemoryBlock", h.NewMemoryBlock("abc"))); },
       "\0\0\0"s},
      {"CloneMemoryBlock(m), the new block's", 2, 2,
       [&] { return block(h.Call<MemoryBlock>("CloneMemoryBlock", h.NewMemoryBlock("abc"))); },
       fresh(3)},
      {"CloneMemoryBlock(m, 5), the source's", 1, 2,
       [&] {
         return block(h.Call<MemoryBlock>("CloneMemoryBlock", h.NewMemoryBlock("abc"), int32_t{5}));
       },
       std::string(5, '\0')},
      {"CloneMemoryBlock(m, 5), the new block's", 2, 2,
       [&] {
         return block(h.Call<MemoryBlock>("CloneMemoryBlock", h.NewMemoryBlock("abc"), int32_t{5}));
       },
       fresh(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.ClearLog();
    h.FailNth("memoryBlockGetPtr", c.k);
    EXPECT_EQ(c.call(), c.expected);
    const std::vector<host::LogEntry> asks = h.Calls("memoryBlockGetPtr");
    ASSERT_EQ(asks.size(), static_cast<std::size_t>(c.asks));
    for (int i = 0; i < c.asks; ++i) {
      EXPECT_EQ(asks[static_cast<std::size_t>(i)].result == 0, i + 1 == c.k) << "ask " << i + 1;
    }
    h.FailNth("memoryBlockGetPtr", 0);
  }
}

}  // namespace
