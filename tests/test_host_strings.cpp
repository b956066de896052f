// The host string helpers, called directly and watched through the host's call log.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/host_strings.h"
#include "core/services.h"
#include "host/testing.h"
#include "plugin/plugin.h"

namespace {

using host::LogEntry;
using korrin::HostString;

// Binds this program's own copy of the plug-in code to the host, so its helpers can be
// called directly.
class HostStringsTest : public ::testing::Test {
 protected:
  // Loading runs the entry point, which resolves services and registers records through the host.
  // The log is cleared afterwards, so a test sees only the calls its own helpers make.
  void SetUp() override {
    h_.Load(&REALPluginMain);
    h_.ClearLog();
  }
  void TearDown() override {
    // The accounting is checked after each test, so a test that builds a string has to release it
    // before it ends.
    const std::vector<std::string> faults = h_.CheckAccounting();
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
  }
  std::vector<LogEntry> Calls() const {
    // The log also holds entries of other kinds. They are dropped here so that a test can count
    // and index service calls alone.
    std::vector<LogEntry> calls;
    for (const LogEntry& entry : h_.Log()) {
      if (entry.kind == LogEntry::Call) calls.push_back(entry);
    }
    return calls;
  }
  // The test owns what a builder returns and gives it back to the host.
  void Release(HostString s) { korrin::services::REALUnlockString(s); }
  static host::String Handle(HostString s) { return {reinterpret_cast<host::Address>(s)}; }

  host::Host h_;
};

TEST_F(HostStringsTest, AccessorsReadTheRecord) {
  // The explicit count of 3 keeps the NUL and the b; built from the bare literal, the text would
  // end after the a.
  const host::String s = h_.NewString(std::string("a\0b", 3), 7);
  const auto record = reinterpret_cast<korrin::HostString>(s.addr);
  EXPECT_EQ(korrin::HostStringLength(record), 3);
  // The record's second pointer-sized word holds the storage address, and the text starts one byte
  // into that storage. The accessor has to skip that byte.
  host::Address storage;
  std::memcpy(&storage, reinterpret_cast<const char*>(s.addr) + sizeof(void*), sizeof storage);
  EXPECT_EQ(reinterpret_cast<host::Address>(korrin::HostStringText(record)), storage + 1);
  EXPECT_EQ(std::string(korrin::HostStringText(record), 3), std::string("a\0b", 3));
  EXPECT_TRUE(Calls().empty());  // no host call
}

TEST_F(HostStringsTest, NilReadsAsEmpty) {
  EXPECT_EQ(korrin::HostStringLength(nullptr), 0);
  // The text of nil is a real pointer to a terminator, so a caller may read it without testing for
  // null first.
  ASSERT_NE(korrin::HostStringText(nullptr), nullptr);
  EXPECT_EQ(korrin::HostStringText(nullptr)[0], '\0');
}

TEST_F(HostStringsTest, MakeHostStringRefusesEmptyTextWithoutCallingTheHost) {
  EXPECT_EQ(korrin::MakeHostString(nullptr, 0), nullptr);
  EXPECT_EQ(korrin::MakeHostString("", 0), nullptr);
  // A count that isn't positive is refused even with good bytes, and a null pointer is refused
  // even with a positive count.
  EXPECT_EQ(korrin::MakeHostStringFromBytes("abc", 0, 0), nullptr);
  EXPECT_EQ(korrin::MakeHostStringFromBytes("abc", -1, 0), nullptr);
  EXPECT_EQ(korrin::MakeHostStringFromBytes("abc", INT32_MIN, 0), nullptr);
  EXPECT_EQ(korrin::MakeHostStringFromBytes(nullptr, 3, 0), nullptr);
  EXPECT_TRUE(Calls().empty());
}

TEST_F(HostStringsTest, MakeHostStringBuildsThenStamps) {
  const char text[] = "abc";
  HostString s = korrin::MakeHostString(text, 0);
  ASSERT_NE(s, nullptr);
  const std::vector<LogEntry> calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "REALBuildString");
  // The host gets the caller's own pointer and the length 3, without the terminator.
  EXPECT_EQ(calls[0].args, (std::vector<std::uint64_t>{reinterpret_cast<std::uintptr_t>(text), 3}));
  EXPECT_EQ(calls[1].name, "REALSetStringEncoding");
  EXPECT_EQ(calls[1].args, (std::vector<std::uint64_t>{reinterpret_cast<std::uintptr_t>(s), 0}));
  EXPECT_EQ(h_.Bytes(Handle(s)), "abc");
  EXPECT_EQ(h_.Encoding(Handle(s)), 0);
  // The builder hands over exactly one reference, which the test gives back below.
  EXPECT_EQ(h_.RefCount(reinterpret_cast<host::Address>(s)), 1);
  Release(s);
}

TEST_F(HostStringsTest, BytesBuilderKeepsNulsWhereTheTextBuilderStops) {
  // The counted builder passes all four bytes on. The text builder measures up to the first NUL
  // and so passes only the 61, giving "a".
  const char bytes[] = {0x61, 0x00, 0x62, 0x00};
  HostString counted = korrin::MakeHostStringFromBytes(bytes, 4, 0x0600);
  HostString text = korrin::MakeHostString(bytes, 0x0600);
  ASSERT_NE(counted, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(h_.Bytes(Handle(counted)), std::string(bytes, 4));
  EXPECT_EQ(h_.Bytes(Handle(text)), "a");
  EXPECT_EQ(h_.Encoding(Handle(counted)), 0x0600);
  EXPECT_EQ(h_.Encoding(Handle(text)), 0x0600);
  Release(counted);
  Release(text);
}

TEST_F(HostStringsTest, FailedBuildSetsNoEncoding) {
  h_.FailNth("REALBuildString", 1);
  EXPECT_EQ(korrin::MakeHostString("abc", 0), nullptr);
  // One armed failure is used up by one build, so it is armed again for the second builder.
  h_.FailNth("REALBuildString", 1);
  EXPECT_EQ(korrin::MakeHostStringFromBytes("abc", 3, 0), nullptr);
  for (const LogEntry& call : Calls()) EXPECT_NE(call.name, "REALSetStringEncoding");
}

}  // namespace
