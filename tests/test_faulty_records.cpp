// Records whose words disagree with their bytes, as a faulty host could hand them over: a
// string whose length word is negative, a memory block whose size is negative or smaller than
// its bytes' reach. The plug-in goes by the words and never reads more than they cover; a
// negative length or size covers nothing. (fuzz_methods bends records the same way.)
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "host/testing.h"
#include "tests/support/plugin_under_test.h"

namespace {

using host::MemoryBlock;
using host::String;
using namespace std::string_literals;

constexpr int32_t kNegativeWords[] = {-1, -6, INT32_MIN, INT32_MIN + 1, -0x7FFFFFF0};

class FaultyRecordsTest : public host::HostTest {
 protected:
  std::optional<std::string> Text(String s) {
    if (s.addr == 0) return std::nullopt;
    return host.Bytes(s);
  }
  std::optional<std::string> Contents(MemoryBlock m) {
    if (m.addr == 0) return std::nullopt;
    return host.Bytes(m);
  }
};

TEST_F(FaultyRecordsTest, StringWithANegativeLengthWordHasNoText) {
  for (const int32_t word : kNegativeWords) {
    SCOPED_TRACE(word);
    const String bent = host.NewString("abcdef", 7);
    host.SetLengthWord(bent, word);
    const String plain = host.NewString("ab");
    EXPECT_EQ(Text(host.Call<String>("CloneString", bent)), std::nullopt);
    EXPECT_EQ(Contents(host.Call<MemoryBlock>("StringToMemoryBlock", bent)), std::nullopt);
    // Hexstring refuses a layout with a negative length anywhere, input or text.
    EXPECT_EQ(Text(host.Call<String>("Hexstring", bent, int32_t{2}, int32_t{4}, plain, plain, plain,
                                     plain)),
              std::nullopt);
    for (int text = 0; text < 4; ++text) {
      SCOPED_TRACE(text);
      const String t[4] = {text == 0 ? bent : plain, text == 1 ? bent : plain,
                           text == 2 ? bent : plain, text == 3 ? bent : plain};
      EXPECT_EQ(Text(host.Call<String>("Hexstring", plain, int32_t{2}, int32_t{4}, t[0], t[1], t[2],
                                       t[3])),
                std::nullopt);
    }
  }
}

TEST_F(FaultyRecordsTest, StringWithAShortLengthWordIsCutToIt) {
  const String bent = host.NewString("abcdef", 7);
  host.SetLengthWord(bent, 2);
  EXPECT_EQ(Text(host.Call<String>("CloneString", bent)), "ab");
  EXPECT_EQ(Contents(host.Call<MemoryBlock>("StringToMemoryBlock", bent)), "ab");
  EXPECT_EQ(Text(host.Call<String>("Hexstring", bent, int32_t{2}, int32_t{4}, String{}, String{},
                                   host.NewString(" "), String{})),
            "61 62 00 00");
}

TEST_F(FaultyRecordsTest, BlockGoesByItsSizeNotItsBytes) {
  const struct {
    int32_t size;
    std::optional<std::string> whole, firstFive, clone, cloneOfFive;
  } cases[] = {
      {3, "abc", "abc", "abc", "abc\0\0"s},
      {0, std::nullopt, std::nullopt, "", std::string(5, '\0')},
      {-1, std::nullopt, std::nullopt, std::nullopt, std::string(5, '\0')},
      {INT32_MIN, std::nullopt, std::nullopt, std::nullopt, std::string(5, '\0')},
      {-8, std::nullopt, std::nullopt, std::nullopt, std::string(5, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const MemoryBlock bent = host.NewMemoryBlock("abcdefgh");
    host.SetSizeWord(bent, c.size);
    EXPECT_EQ(host.Size(bent), c.size);
    EXPECT_EQ(Text(host.Call<String>("MemoryBlockToString", bent)), c.whole);
    EXPECT_EQ(Text(host.Call<String>("MemoryBlockToString", bent, int32_t{5})), c.firstFive);
    EXPECT_EQ(Text(host.Call<String>("MemoryBlockToString", bent, INT32_MAX)), c.whole);
    EXPECT_EQ(Contents(host.Call<MemoryBlock>("CloneMemoryBlock", bent)), c.clone);
    EXPECT_EQ(Contents(host.Call<MemoryBlock>("CloneMemoryBlock", bent, int32_t{5})),
              c.cloneOfFive);
  }
}

}  // namespace
