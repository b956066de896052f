// Dynamic calls (host/abi_frames): arguments laid out as the calling convention passes them reach
// the little test plug-in's functions as typed calls do, a receiver included.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <variant>

#include "host/standin_host.h"
#include "host/testing.h"
#include "tests/support/standin_test_plugin.h"

using host::StandinHost;

namespace {

// Passes arguments as arrays of host::Value through CallDynamic and checks the results against
// typed calls or fixed numbers. FindMethods with an empty class name finds the global methods,
// whose decoded declarations CallDynamic goes by. The result is a variant, so std::get also checks
// its type: it throws if another one is held.
TEST_F(StandinHost, DynamicCallsAgreeWithTypedOnes) {
  const host::String a = host.NewString("a"), d = host.NewString("dddd");
  const host::DecodedMethod& seven = *host.FindMethods("", "Seven").at(0);
  const host::Value args[] = {a, 2, 3, d, host::String{}, d, a};
  EXPECT_EQ(std::get<std::int32_t>(host.CallDynamic(seven, args)),
            host.Call<std::int32_t>("Seven", a, 2, 3, d, host::String{}, d, a));
  const host::DecodedMethod& mix = *host.FindMethods("", "Mix").at(0);
  // -1959.875 is -2000 + 40 + 0.125, with 40 as ten times the length of "dddd".
  const host::Value mixArgs[] = {-2, 0.125, d, false};
  EXPECT_EQ(std::get<double>(host.CallDynamic(mix, mixArgs)), -1959.875);
  const host::Value copyArgs[] = {d};
  const host::Value copy = host.CallDynamic(*host.FindMethods("", "Copy").at(0), copyArgs);
  EXPECT_EQ(host.Bytes(std::get<host::String>(copy)), "dddd");
  // The argument list is empty; the folder item is the receiver.
  EXPECT_EQ(std::get<std::int32_t>(
                host.CallDynamic(host.Classes()[2].methods[0], {}, host.NewFolderItem("abc"))),
            3);
  const host::Value wrong[] = {1.5};
  EXPECT_THROW(host.CallDynamic(*host.FindMethods("", "Twice").at(0), wrong), std::logic_error);
}

}  // namespace
