// The host side's text for a person (host/text): one escaping convention for bytes, cuts that
// never split an escape, plurals and the placeholder for a missing name.
#include <gtest/gtest.h>

#include <string>

#include "host/text.h"

namespace {

// One convention for every byte the host side shows: the escapes korrin-host's text words read.
TEST(HostText, EscapesEveryByteOneWay) {
  using namespace std::string_literals;
  const struct {
    std::string bytes, escaped;
  } cases[] = {
      {"", ""},
      {"plain text, ~ and ' and `", "plain text, ~ and ' and `"},
      {"\"\\", R"(\"\\)"},
      {"\r\n\t\0"s, R"(\r\n\t\0)"},
      {"\x01\x1F\x7F\x80\xAB\xFF", R"(\x01\x1F\x7F\x80\xAB\xFF)"},
      {"C:\\a\"b\"\x0B", R"(C:\\a\"b\"\x0B)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::Escaped(c.bytes), c.escaped);
    EXPECT_EQ(host::Quoted(c.bytes), "\"" + c.escaped + "\"");
    std::string appended = "> ";
    host::AppendEscaped(appended, c.bytes);
    EXPECT_EQ(appended, "> " + c.escaped);
  }
  // Cut after `max` bytes, never inside an escape.
  EXPECT_EQ(host::Quoted("abc", 3), "\"abc\"");
  EXPECT_EQ(host::Quoted("abcd", 3), "\"abc...\"");
  EXPECT_EQ(host::Quoted("\n\n\n\n", 2), R"("\n\n...")");
  EXPECT_EQ(host::Quoted("ab", 0), "\"...\"");

  EXPECT_EQ(host::Plural(0, "byte", "bytes"), "0 bytes");
  EXPECT_EQ(host::Plural(1, "byte", "bytes"), "1 byte");
  EXPECT_EQ(host::Plural(2, "class", "classes"), "2 classes");
  EXPECT_EQ(host::NameOrPlaceholder(""), "(no name)");
  EXPECT_EQ(host::NameOrPlaceholder("T\xE4g"), R"(T\xE4g)");
  EXPECT_EQ(host::Concat({}), "");
  EXPECT_EQ(host::Concat({"'", std::string("a\0b", 3), "", "'"}), std::string("'a\0b'", 5));
}

}  // namespace
