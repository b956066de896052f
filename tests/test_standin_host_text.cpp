// The host side's text for a person (host/text): one escaping convention for bytes, cuts that
// never split an escape, plurals and the placeholder for a missing name; the quoting of a
// command line's words.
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

// The quoting every Windows process start uses (korrin-host's children, the tests' programs):
// the C runtime's parser reads each word back whole, so blanks, quotes and the backslashes
// before them must come through as they were.
TEST(HostText, QuotesCommandLineWordsToReadBackWhole) {
  const struct {
    std::string word, quoted;
  } cases[] = {
      {"plain", "plain"},
      {R"(C:\dir\file.dll)", R"(C:\dir\file.dll)"},  // backslashes alone are literal
      {"", R"("")"},
      {"two words", R"("two words")"},
      {"tab\tand\vvertical", "\"tab\tand\vvertical\""},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(a\"b)", R"("a\\\"b")"},                     // the backslash before a quote doubled
      {R"(C:\with space\)", R"("C:\with space\\")"},  // and before the closing quote
      {R"(\\server\share)", R"(\\server\share)"},
      {"T\xC3\xA4g und Nacht", "\"T\xC3\xA4g und Nacht\""},
  };
  for (const auto& c : cases) EXPECT_EQ(host::CommandLineWord(c.word), c.quoted) << c.word;
}

}  // namespace
