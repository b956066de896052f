// Loading a plug-in (host/loader and the host's front): Windows' load failures in words, entries
// whose resolver knows little or nothing, one host at a time, and libraries without the entry.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "host/loader.h"
#include "host/standin_host.h"
#include "host/testing.h"
#include "tests/support/standin_test_plugin.h"

using host::Host;

namespace {

// Checks how a host takes in a plug-in and how it explains a failure. Load runs an entry linked
// into the test, fake::Main, against a resolver that may have names withdrawn; LoadLibraryFile
// opens a library by name and gives its reason for a refusal through a string. Only one Host may
// exist at a time, so a test that needs two makes them in separate scopes.
TEST(StandinHostLoading, WindowsLoadFailuresInWords) {
  const struct {
    unsigned long code;
    const char* text;
  } cases[] = {
      {1114, "its initialisation failed (DllMain returned false) (Windows error 1114)"},
      {126, "a DLL it needs is missing (Windows error 126)"},
      {193, "it is not a 32-bit Windows DLL (Windows error 193)"},
      {4242, "Windows refused to load it (Windows error 4242)"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::LoadErrorText(c.code), c.text);
}

TEST(StandinHostLoading, SurvivesResolversThatKnowLittleOrNothing) {
  {
    Host host;
    // Withdrawing has to come before Load, during which the entry looks up its services. Without
    // this one no version is announced, yet classes and methods still register.
    host.Withdraw("RegisterPluginVersion");
    host.Load(&fake::Main);
    EXPECT_FALSE(host.AnnouncedVersion().has_value());
    EXPECT_EQ(host.Classes().size(), 3u);
    EXPECT_EQ(host.GlobalMethods().size(), fake::GlobalRows().size());
    EXPECT_TRUE(host.CheckAccounting().empty());
  }
  {
    Host host;
    host.WithdrawAll();
    host.Load(&fake::Main);
    EXPECT_EQ(host.VersionAnnouncements(), 0);
    EXPECT_TRUE(host.Classes().empty());
    EXPECT_TRUE(host.GlobalMethods().empty());
    EXPECT_EQ(host.Calls("PluginRegisterMethod").size(), 0u);
    // The entry asks for the name once per row although each answer is null, so requests are
    // counted where no call is logged.
    EXPECT_EQ(host.RequestCount("PluginRegisterMethod"),
              static_cast<int>(fake::GlobalRows().size()));
    EXPECT_TRUE(host.CheckAccounting().empty());
  }
}

TEST(StandinHostLoading, OneHostAtATimeAndLibrariesWithoutTheEntryAreRefused) {
  Host host;
  EXPECT_THROW(Host second, std::logic_error);
  std::string why;
  EXPECT_FALSE(host.LoadLibraryFile("no-such-plugin-library", &why));
  EXPECT_NE(why.find("no-such-plugin-library"), std::string::npos) << why;
#ifdef _WIN32
  const char* notAPlugin = "kernel32.dll";
#else
  const char* notAPlugin = "libm.so.6";
#endif
  // This library does exist on the system but lacks the entry, so the reason has to name
  // REALPluginMain.
  EXPECT_FALSE(host.LoadLibraryFile(notAPlugin, &why));
  EXPECT_NE(why.find("REALPluginMain"), std::string::npos) << why;
  EXPECT_TRUE(host.Classes().empty());
}

}  // namespace
