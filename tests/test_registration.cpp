// REALPluginMain and registration, seen from the host: the order of resolver requests and
// service calls, the records word by word, and hosts that lack services. Every test loads
// the plug-in's file afresh, so its service bindings start empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testing.h"
#include "tests/support/declarations.h"
#include "tests/support/plugin_under_test.h"

namespace {

using host::Host;
using host::LogEntry;

// Rows of the global method table that are built so far.
constexpr int kRowsBuilt = 36;
constexpr int kBuiltRowRanges[][2] = {{7, 20}, {23, 44}};  // first and last row of each run

std::vector<int> BuiltRows() {
  std::vector<int> rows;
  for (const auto& range : kBuiltRowRanges) {
    for (int row = range[0]; row <= range[1]; ++row) rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> BuiltDeclarations() {
  std::vector<std::string> declarations;
  for (int row : BuiltRows()) declarations.emplace_back(host::kGlobalDeclarations[row]);
  return declarations;
}

std::vector<std::string> RegisteredDeclarations(const Host& h) {
  std::vector<std::string> rows;
  for (const auto& method : h.GlobalMethods()) rows.push_back(method.declaration);
  return rows;
}

TEST(Registration, SequenceSeenByARecordingHost) {
  Host h;
  host::LoadPluginFile(h);
  ASSERT_TRUE(h.Errors().empty());

  const std::vector<LogEntry>& log = h.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0].kind, LogEntry::Resolve);
  EXPECT_EQ(log[0].name, "RegisterPluginVersion");
  EXPECT_EQ(log[1].kind, LogEntry::Call);
  EXPECT_EQ(log[1].name, "RegisterPluginVersion");
  EXPECT_EQ(log[1].args, std::vector<std::uint64_t>{5});

  // Then the methods, in row order, each registration one call.
  std::vector<std::string> calls;
  for (size_t i = 2; i < log.size(); ++i) {
    if (log[i].kind == LogEntry::Call) calls.push_back(log[i].name);
  }
  EXPECT_EQ(calls, std::vector<std::string>(kRowsBuilt, "PluginRegisterMethod"));
  EXPECT_EQ(RegisteredDeclarations(h), BuiltDeclarations());
  EXPECT_EQ(h.AnnouncedVersion(), 5);
  EXPECT_EQ(h.VersionAnnouncements(), 1);
}

TEST(Registration, MethodRecordsWordByWord) {
  Host h;
  host::LoadPluginFile(h);
  const auto& methods = h.GlobalMethods();
  ASSERT_EQ(methods.size(), static_cast<size_t>(kRowsBuilt));
  const std::vector<int> rows = BuiltRows();
  for (size_t i = 0; i < methods.size(); ++i) {
    const auto& m = methods[i];
    ASSERT_EQ(m.words.size(), 3u);
    EXPECT_NE(m.words[0], 0u) << m.declaration;       // function
    EXPECT_EQ(m.words[0], m.function);
    EXPECT_EQ(m.words[1], 0u) << m.declaration;       // not used: 0
    EXPECT_NE(m.words[2], 0u) << m.declaration;       // declaration text
    if (i > 0) {  // rows of one contiguous table, 3 words apart
      const auto rowsApart = static_cast<size_t>(rows[i] - rows[i - 1]);
      EXPECT_EQ(m.record - methods[i - 1].record, rowsApart * 3 * sizeof(void*)) << m.declaration;
    }
  }
}

TEST(Registration, BindingAskedOnceWhenItAnswers) {
  Host h;
  host::LoadPluginFile(h);
  EXPECT_EQ(h.RequestCount("PluginRegisterMethod"), 1);
  EXPECT_EQ(h.Calls("PluginRegisterMethod").size(), static_cast<size_t>(kRowsBuilt));
  EXPECT_EQ(h.RequestCount("RegisterPluginVersion"), 1);
}

TEST(Registration, BindingAskedAtEveryCallWhileUnresolved) {
  Host h;
  h.Withdraw("PluginRegisterMethod");
  host::LoadPluginFile(h);
  EXPECT_EQ(h.RequestCount("PluginRegisterMethod"), kRowsBuilt);
  EXPECT_TRUE(h.GlobalMethods().empty());
  EXPECT_EQ(h.AnnouncedVersion(), 5);
}

TEST(Registration, ResolverThatKnowsNoName) {
  Host h;
  h.WithdrawAll();
  host::LoadPluginFile(h);  // returns normally; nothing is called through a null entry
  EXPECT_TRUE(h.Calls("RegisterPluginVersion").empty());
  EXPECT_FALSE(h.AnnouncedVersion().has_value());
  EXPECT_TRUE(h.GlobalMethods().empty());
  EXPECT_TRUE(h.Classes().empty());
  EXPECT_TRUE(h.Errors().empty());
}

TEST(Registration, MissingVersionServiceStillRegistersEverything) {
  Host h;
  h.Withdraw("RegisterPluginVersion");
  host::LoadPluginFile(h);
  EXPECT_FALSE(h.AnnouncedVersion().has_value());
  EXPECT_EQ(RegisteredDeclarations(h), BuiltDeclarations());
}

TEST(Registration, SecondCallRegistersAgainAndKeepsBindings) {
  Host h;
  host::LoadPluginFile(h);
  host::LoadPluginFile(h);  // the same loaded module: its entry is called a second time
  EXPECT_EQ(h.VersionAnnouncements(), 2);
  EXPECT_EQ(h.GlobalMethods().size(), static_cast<size_t>(2 * kRowsBuilt));
  EXPECT_EQ(h.RequestCount("PluginRegisterMethod"), 1);   // the binding is kept
  EXPECT_EQ(h.RequestCount("RegisterPluginVersion"), 2);  // resolved directly every time
}

}  // namespace
