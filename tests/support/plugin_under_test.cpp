// Native builds link the plug-in statically with the fake platform, so tests can set what
// the operating system answers; the Windows build drives the real DLL.
#include "tests/support/plugin_under_test.h"

#include <gtest/gtest.h>

#include <string>

#include "host/testing.h"

#if !defined(_WIN32)
#include "plugin/plugin.h"
#include "tests/support/fake_platform.h"
#endif

namespace host {

void LoadPluginFile(Host& h) {
  std::string error;
  ASSERT_TRUE(h.LoadLibraryFile(KORRIN_PLUGIN_FILE, &error)) << KORRIN_PLUGIN_FILE << ": " << error;
}

void LoadPluginUnderTest(Host& h) {
#if defined(_WIN32)
  LoadPluginFile(h);
#else
  korrin::fake::ResetPlatform();
  h.Load(&REALPluginMain);
#endif
}

bool FakePlatform() {
#if defined(_WIN32)
  return false;
#else
  return true;
#endif
}

}  // namespace host
