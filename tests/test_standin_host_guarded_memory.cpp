// Guarded memory (host/guarded_memory) under the little test plug-in: the last byte of a block
// or a text reads, the next one faults, and so does the text of a path given back.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/standin_host.h"
#include "host/testing.h"
#include "tests/support/standin_test_plugin.h"

#ifdef _WIN32
#include <windows.h>
#endif

using host::StandinHost;

namespace {

// Makes a fault in the death tests end the process at once, without a debugger or a dialog.
#ifdef _WIN32
LONG WINAPI EndOnFault(EXCEPTION_POINTERS*) {
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}
void DieQuietlyOnFault() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(&EndOnFault);
}
#else
void DieQuietlyOnFault() {}
#endif

TEST_F(StandinHost, TheLastByteReadsButTheNextOneAndFreedTextFault) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const host::MemoryBlock block = host.NewMemoryBlock("xyz");
  const host::String text = host.NewString("pqr");
  EXPECT_EQ(host.Call<std::int32_t>("PeekLastOfBlock", block), 'z');
  EXPECT_EQ(host.Call<std::int32_t>("PeekLastOfText", text), 'r');
  EXPECT_DEATH(
      {
        DieQuietlyOnFault();
        host.Call<std::int32_t>("PeekPastBlock", block);
      },
      "");
  EXPECT_DEATH(
      {
        DieQuietlyOnFault();
        host.Call<std::int32_t>("PeekPastText", text);
      },
      "");
  EXPECT_DEATH(
      {
        DieQuietlyOnFault();
        host.Call<std::int32_t>("ReadReleasedPath", host.NewFolderItem("C:\\"));
      },
      "");
}

}  // namespace
