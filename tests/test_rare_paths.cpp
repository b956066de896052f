// Paths the other suites pass by: the dump's dedicated writers on lines that are not 16 groups
// long and on lines without a start or an end text, the writers given a refused layout, the
// entry given no resolver, and a host without REALUnlockString.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/testing.h"
#include "methods/hex_dump.h"
#include "reference/hex_dump.h"
#include "tests/support/plugin_under_test.h"

#if !defined(_WIN32)
#include "plugin/plugin.h"
#endif

namespace {

using korrin::ByteText;
using korrin::HexDumpLayout;
using korrin::reference::ReferenceHexDump;
using korrin::reference::ReferenceHexDumpArgs;

ByteText Text(std::string_view t) { return {t.data(), static_cast<int32_t>(t.size())}; }

HexDumpLayout Layout(const ReferenceHexDumpArgs& a) {
  return {Text(a.input),   a.hexlen,       a.linelen,     Text(a.linestart),
          Text(a.lineend), Text(a.spacer), Text(a.filler)};
}

// The dump by each of the three writers, with a guard after the bytes each may write.
void ExpectEveryWriterMatches(const ReferenceHexDumpArgs& args) {
  const std::optional<std::string> expected = ReferenceHexDump(args);
  ASSERT_TRUE(expected.has_value());
  const HexDumpLayout layout = Layout(args);
  ASSERT_EQ(korrin::HexDumpLength(layout), static_cast<int64_t>(expected->size()));
  const auto count = static_cast<int64_t>(expected->size());
  constexpr char kGuard = '\xA5';
  const struct {
    const char* name;
    std::size_t slack;
    void (*write)(const HexDumpLayout&, int64_t, char*);
  } writers[] = {
      {"WriteHexDump", 0, &korrin::WriteHexDump},
      {"WriteHexDumpBaseline", 0, &korrin::WriteHexDumpBaseline},
      {"WriteWithSlack", korrin::kHexDumpSlack,
       [](const HexDumpLayout& l, int64_t n, char* out) {
         korrin::HexDump(l).WriteWithSlack(n, out);
       }},
  };
  for (const auto& w : writers) {
    std::string out(expected->size() + w.slack + 16, kGuard);
    w.write(layout, count, out.data());
    EXPECT_EQ(out.substr(0, expected->size()), *expected) << w.name;
    EXPECT_EQ(out.substr(expected->size() + w.slack), std::string(16, kGuard))
        << w.name << " wrote past the dump";
  }
}

TEST(RarePaths, PairsWithOneByteSpacersOnEveryLineLength) {
  std::string input;
  for (int i = 0; i < 3000; ++i) input.push_back(static_cast<char>(i * 7 + 3));
  const std::string longText(40, '|');  // past the short texts the fast writers take
  for (const int32_t linelen : {1, 5, 15, 16, 17, 31, 32, 48, 345, 350, 352, 400}) {
    for (const std::string_view ends : {"", "\n", "|"}) {
      SCOPED_TRACE("linelen " + std::to_string(linelen) + ", ends \"" + std::string(ends) + "\"");
      ExpectEveryWriterMatches({input, 2, linelen, "", ends, " ", ""});
      ExpectEveryWriterMatches({input, 2, linelen, ends, "", "-", "xy"});
      ExpectEveryWriterMatches({input.substr(0, 1000), 2, linelen, longText, ends, " ", ""});
    }
  }
}

TEST(RarePaths, DigitsAloneWithoutLineTexts) {
  std::string input;
  for (int i = 0; i < 2048; ++i) input.push_back(static_cast<char>(i));
  for (const int32_t hexlen : {1, 2, 4, 16, 32}) {
    for (const int32_t linelen : {1, 3, 8, 16, 64}) {
      SCOPED_TRACE(std::to_string(hexlen) + " x " + std::to_string(linelen));
      ExpectEveryWriterMatches({input, hexlen, linelen, "", "", "", ""});
    }
  }
}

// A refused layout has no length: no count is within it, and nothing is written.
TEST(RarePaths, RefusedLayoutsWriteNothing) {
  const ReferenceHexDumpArgs refused[] = {
      {"Hello", 0, 4, "", "", "", ""},
      {"Hello", 2, -1, "", "", "", ""},
      {"Hello", INT32_MAX, INT32_MAX, "", "", "", ""},  // too long a dump
  };
  for (const ReferenceHexDumpArgs& args : refused) {
    const HexDumpLayout layout = Layout(args);
    ASSERT_EQ(korrin::HexDumpLength(layout), -1);
    std::string out(64, '.');
    korrin::WriteHexDump(layout, 8, out.data());
    korrin::WriteHexDumpBaseline(layout, 8, out.data());
    EXPECT_EQ(out, std::string(64, '.')) << args.hexlen << " x " << args.linelen;
  }
}

// Without REALUnlockString the path a folder item method asks for can't be given back: the
// method still answers, and the host sees the one string left.
TEST(RarePaths, NoStringRelease) {
  host::Host h;
  h.Withdraw("REALUnlockString");
  host::LoadPluginFile(h);
  const host::FolderItem item = h.NewFolderItem(host::FakePlatform() ? "/tmp" : "C:\\");
  EXPECT_EQ(h.CallMethod<host::FolderItem>("folderitem", "Root", item), host::FolderItem{});
  EXPECT_EQ(h.Calls("REALpathFromFolderItem").size(), 1u);
  EXPECT_EQ(h.RequestCount("REALUnlockString"), 1);
  const std::vector<std::string> faults = h.CheckAccounting();
  ASSERT_EQ(faults.size(), 1u) << host::JoinFaults(faults);
  EXPECT_NE(faults[0].find("REALpathFromFolderItem"), std::string::npos) << faults[0];
}

#if !defined(_WIN32)
// The entry given no resolver binds nothing and registers nothing; a later load with one
// registers everything. (The plug-in linked into this program, its bindings still empty: the
// first test here to load it.)
TEST(RarePaths, TheEntryWithoutAResolver) {
  REALPluginMain(nullptr);
  host::Host h;
  h.Load(&REALPluginMain);
  EXPECT_FALSE(h.GlobalMethods().empty());
  EXPECT_TRUE(h.CheckAccounting().empty());
}
#endif

}  // namespace
