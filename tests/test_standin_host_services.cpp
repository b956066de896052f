// The services and the resolver (host/services), as the little test plug-in meets them: the
// ordered log of requests and calls, withdrawn and unknown names, and services made to fail.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/standin_host.h"
#include "host/testing.h"
#include "tests/support/standin_test_plugin.h"

using host::Address;
using host::Host;
using host::Mentions;
using host::StandinHost;

namespace {

// Reads the host's log and steers its resolver. A lookup by name leaves a Resolve entry and a
// service call leaves a Call entry with its arguments and result. The log already holds the
// plug-in's registration when a test starts, so ClearLog comes before the calls to be examined.
// Withdraw, Restore and FailNth change what the plug-in gets from then on, and the accounting
// shows whether a fault came of it.
TEST_F(StandinHost, LogsRequestsAndCallsInOrderAndCountsRequests) {
  const std::vector<host::LogEntry>& log = host.Log();
  // Entries 0 to 3 are indexed below, so a shorter log has to end the test here.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0].kind, host::LogEntry::Resolve);
  EXPECT_EQ(log[0].name, "RegisterPluginVersion");
  EXPECT_EQ(log[1].kind, host::LogEntry::Call);
  EXPECT_EQ(log[1].name, "RegisterPluginVersion");
  EXPECT_EQ(log[1].args, std::vector<std::uint64_t>{5});
  EXPECT_EQ(log[2].name, "PluginRegisterClass");
  EXPECT_EQ(log[3].kind, host::LogEntry::Call);
  EXPECT_EQ(log[3].args, std::vector<std::uint64_t>{reinterpret_cast<Address>(fake::gaugeClass)});
  EXPECT_EQ(host.RequestCount("PluginRegisterMethod"), static_cast<int>(fake::GlobalRows().size()));
  EXPECT_EQ(host.RequestCount("REALBuildString"), 0);

  host.ClearLog();
  const host::String s = host.NewString("abc", 7);
  const host::String copy = host.Call<host::String>("Copy", s);
  const std::vector<host::LogEntry> builds = host.Calls("REALBuildString");
  ASSERT_EQ(builds.size(), 1u);
  // Word 1 of the string record holds an address one byte before the text, so adding 1 gives the
  // pointer that Copy passes on, straight into the source's own bytes.
  EXPECT_EQ(builds[0].args[0],
            static_cast<std::uint64_t>(fake::WordAt(reinterpret_cast<void*>(s.addr), 1) + 1));
  EXPECT_EQ(builds[0].args[1], 3u);
  EXPECT_EQ(builds[0].result, copy.addr);
  const std::vector<host::LogEntry> stamps = host.Calls("REALSetStringEncoding");
  ASSERT_EQ(stamps.size(), 1u);
  // The source has encoding 7, but Copy stamps its result with 0.
  EXPECT_EQ(stamps[0].args, (std::vector<std::uint64_t>{copy.addr, 0}));
  std::vector<std::string> order;
  for (const host::LogEntry& e : host.Log())
    order.push_back((e.kind == host::LogEntry::Resolve ? "?" : "") + e.name);
  EXPECT_EQ(order, (std::vector<std::string>{"?REALBuildString", "REALBuildString",
                                             "?REALSetStringEncoding", "REALSetStringEncoding"}));
}

TEST_F(StandinHost, WithdrawnNamesResolveToNullUntilRestored) {
  host.Withdraw("REALBuildString");
  EXPECT_EQ(Host::Resolve("REALBuildString"), nullptr);
  EXPECT_NE(Host::Resolve("REALUnlockString"), nullptr);
  host.Restore("REALBuildString");
  EXPECT_NE(Host::Resolve("REALBuildString"), nullptr);
  host.WithdrawAll();
  for (const std::string& name : Host::ServiceNames())
    EXPECT_EQ(Host::Resolve(name.c_str()), nullptr) << name;
  // The two single lookups above and one in the loop over all services make three; those answered
  // with null count too.
  EXPECT_EQ(host.RequestCount("REALBuildString"), 3);
  EXPECT_TRUE(host.Faults().empty()) << "withdrawn names are no fault";

  EXPECT_EQ(Host::Resolve("REALBuildStrinq"), nullptr);
  EXPECT_TRUE(Mentions(host.CheckAccounting(), "REALBuildStrinq")) << "an unknown name is";
}

// A host of another version may lack a service: korrin-host notes such names, not faults.
TEST_F(StandinHost, UnknownNamesCanBeNotedRatherThanFaults) {
  host.SetUnknownNamesAreFaults(false);
  host.Withdraw("REALBuildString");
  EXPECT_EQ(Host::Resolve("KorrinLater"), nullptr);
  EXPECT_EQ(Host::Resolve("KorrinLater"), nullptr);
  EXPECT_EQ(Host::Resolve("REALBuildString"), nullptr);
  EXPECT_EQ(Host::Resolve("KorrinSooner"), nullptr);
  EXPECT_TRUE(host.Faults().empty());
  EXPECT_EQ(host.UnresolvedNames(), (std::vector<std::string>{"KorrinLater", "KorrinSooner"}))
      << "each once, withdrawn names not among them";
  EXPECT_EQ(Host::Resolve(nullptr), nullptr);
  EXPECT_TRUE(Mentions(host.CheckAccounting(), "null name")) << "no name at all stays a fault";
}

TEST_F(StandinHost, FailNthFailsExactlyTheKthCallAndCreatesNothing) {
  struct Case {
    const char* service;
    std::function<bool(Host&)> succeeds;  // one call of a method that uses the service once
    int argumentsMade;                    // objects the test makes for that call
  };
  // The path has 4 characters, and that length comes back only if both the path and its C string
  // were obtained, so one lambda serves two services.
  const auto pathLength = [](Host& h) {
    return h.CallMethod<std::int32_t>("folderitem", "PathLength", h.NewFolderItem("C:\\a")) == 4;
  };
  const Case cases[] = {
      {"REALBuildString",
       [](Host& h) { return h.Call<host::String>("Copy", h.NewString("abc")).addr != 0; }, 1},
      {"newMemoryBlock", [](Host& h) { return h.Call<host::MemoryBlock>("NewBlock", 8).addr != 0; },
       0},
      {"REALpathFromFolderItem", pathLength, 1},
      {"StringGetCString", pathLength, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    // The count starts here, not at the first call ever: the StringGetCString case fails on its
    // own second call although the case before it already used that service.
    host.FailNth(c.service, 2);
    host.ClearLog();
    EXPECT_TRUE(c.succeeds(host));
    // Taken after the first success, so that whatever it left alive is included. The failing call
    // may then add only the test's own argument: one string for Copy, nothing for NewBlock.
    const int before = host.LiveObjectCount();
    EXPECT_FALSE(c.succeeds(host));
    EXPECT_EQ(host.LiveObjectCount(), before + c.argumentsMade) << "the host made nothing";
    EXPECT_TRUE(c.succeeds(host));
    const std::vector<host::LogEntry> calls = host.Calls(c.service);
    // The third call succeeds again without any reset, so one FailNth spoils one call.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NE(calls[0].result, 0u);
    EXPECT_EQ(calls[1].result, 0u);
    EXPECT_NE(calls[2].result, 0u);
    EXPECT_EQ(host.CheckAccounting(), std::vector<std::string>{})
        << "the failed call left nothing behind";
  }
  // Not every service can be made to fail; naming this one is an argument error.
  EXPECT_THROW(host.FailNth("memoryBlockGetSize", 1), std::invalid_argument);
}

}  // namespace
