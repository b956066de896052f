// The host that benchmarks and fuzz targets share, and their lookup of a registered global
// function by name. A program of its own: the shared host stays current to the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/shared_host.h"
#include "plugin/plugin.h"

namespace {

// An entry with the same signature as REALPluginMain but another address: enough for the shared
// host to refuse it as a different plug-in.
void OtherEntry(host::Resolver) {}

// Gives the text of the std::logic_error that the lookup throws. A lookup that succeeds gives "no
// exception", so the comparison fails with readable text; any other exception type goes on to the
// test framework.
std::string MessageOf(const std::string& name) {
  try {
    host::GlobalFunctionAddress(host::SharedHost(&REALPluginMain), name);
  } catch (const std::logic_error& e) {
    return e.what();
  }
  return "no exception";
}

TEST(SharedHost, OneHostLoadedOnceForTheProgram) {
  host::Host& first = host::SharedHost(&REALPluginMain);
  host::Host& again = host::SharedHost(&REALPluginMain);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(first.VersionAnnouncements(), 1) << "loaded once";
  EXPECT_FALSE(first.GlobalMethods().empty());
  EXPECT_THROW(host::SharedHost(&OtherEntry), std::logic_error);
  EXPECT_THROW(host::SharedHost(std::string("KorrinPlugin.dll")), std::logic_error)
      << "a library file is another plug-in than the entry loaded";
  EXPECT_THROW(host::Host(), std::logic_error) << "the shared host stays current";
}

TEST(SharedHost, AGlobalFunctionByItsNameTypedAsItIsCalled) {
  const host::Host& h = host::SharedHost(&REALPluginMain);
  using Rotate = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t);
  const auto rotate = host::GlobalFunction<Rotate>(h, "bitwiserotate");
  // The name was given in lower case and still finds the function registered as BitwiseRotate, so
  // the lookup ignores case.
  EXPECT_EQ(host::CodeAddress(rotate), h.FindMethods("", "BitwiseRotate").at(0)->function);
  // Calls through the typed pointer itself, without the host's Call: a 1 rotated by one bit gives
  // 2.
  EXPECT_EQ(rotate(1, 1, 0, 32), 2);

  EXPECT_EQ(MessageOf("NoSuchMethod"),
            "0 global methods are registered as NoSuchMethod, where one was looked for");
  // The message checked next counts these two overloads; a name with more than one function is
  // refused, not resolved to the first.
  ASSERT_EQ(h.FindMethods("", "CloneMemoryBlock").size(), 2u) << "an overloaded method";
  EXPECT_EQ(MessageOf("CloneMemoryBlock"),
            "2 global methods are registered as CloneMemoryBlock, where one was looked for");
}

}  // namespace
