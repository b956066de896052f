// What every call passes before the plug-in runs (host/call_preparation): typed calls that match
// the declaration reach the little test plug-in, with overloads, many arguments and an
// extension's receiver first; every mismatch is refused before it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "host/standin_host.h"
#include "host/testing.h"
#include "tests/support/standin_test_plugin.h"

using host::StandinHost;

namespace {

// Makes typed calls through Call, CallMethod and Property, first ones that fit the registered
// declarations, then ones that do not. The C++ types of the arguments and the result are held
// against the declaration, so 1 and 1.0 are different calls. A mismatch shows as std::logic_error
// with no fault recorded.
TEST_F(StandinHost, CallsMatchTheDeclarationOrRefuse) {
  EXPECT_EQ(host.Call<std::int32_t>("Twice", 21), 42);
  EXPECT_EQ(host.Call<std::int32_t>("twice", 21), 42) << "names are case-insensitive";
  EXPECT_EQ(host.Call<std::int32_t>("Pick", 1), 1);
  EXPECT_EQ(host.Call<std::int32_t>("Pick", 1.0), 2);
  EXPECT_EQ(host.Call<double>("Mix", 3, 0.5, host.NewString("abcd"), true), 3040.75);
  // The expected number has one decimal digit per argument, the first one last: text lengths 1, 4,
  // 5, 0, 7 and the integers 2 and 3 give 7054321, so a swapped or lost argument changes it.
  EXPECT_EQ(
      host.Call<std::int32_t>("Seven", host.NewString("a"), 2, 3, host.NewString("dddd"),
                              host.NewString("eeeee"), host::String{}, host.NewString("ggggggg")),
      7054321);

  // Each call is wrapped in a lambda so that it runs, and throws, only inside EXPECT_THROW below.
  const std::function<void()> refused[] = {
      [&] { host.Call<std::int32_t>("Nope", 1); },
      [&] { host.Call<double>("Twice", 1); },
      [&] { host.Call<void>("Twice", 1); },
      [&] { host.Call<std::int32_t>("Twice", 1.0); },
      [&] { host.Call<std::int32_t>("Twice", true); },
      [&] { host.Call<std::int32_t>("Twice"); },
      [&] { host.Call<std::int32_t>("Twice", 1, 2); },
      [&] { host.Call<std::int32_t>("PeekLastOfText", host.NewMemoryBlock("x")); },
      [&] { host.Call<bool>("Mix", 3, 0.5, host.NewString("abcd"), true); },
      [&] {
        // Wrapping a memory block's address in host::String satisfies the C++ type, so only a look
        // at the object itself can refuse this call.
        host.Call<std::int32_t>("PeekLastOfText", host::String{host.NewMemoryBlock("x").addr});
      },
      [&] { host.CallMethod<std::int32_t>("folderitem", "PathLength", host.NewString("C:\\")); },
      [&] { host.CallMethod<std::int32_t>("picture", "PathLength", host.NewPicture()); },
      [&] { host.Property<double>(host.NewInstance("Gauge"), "Count"); },
      [&] { host.Property<std::int32_t>(host.NewInstance("Gauge"), "Missing"); },
  };
  for (std::size_t i = 0; i < std::size(refused); ++i)
    EXPECT_THROW(refused[i](), std::logic_error) << "case " << i;
  EXPECT_TRUE(host.Faults().empty()) << "a refused call never reaches the plug-in";
}

TEST_F(StandinHost, ExtensionMethodsGetTheirReceiverFirst) {
  EXPECT_EQ(
      host.CallMethod<std::int32_t>("folderitem", "PathLength", host.NewFolderItem("C:\\temp")), 7);
  EXPECT_EQ(
      host.CallMethod<std::int32_t>("FolderItem", "pathlength", host.NewFolderItem(std::nullopt)),
      -1);
  EXPECT_EQ(host.CallMethod<std::int32_t>("folderitem", "PathLength", host::FolderItem{}), -1);
  // Of the three calls only the first has a path to hand out, hence one unlock.
  EXPECT_EQ(host.Calls("REALUnlockString").size(), 1u) << "every path handed out came back";
}

}  // namespace
