// Faults said at their cause: what a crash of the plug-in hit (a guarded object, the service a
// call through null was meant for, the nearest symbol), services called on another thread or
// registrations after REALPluginMain returned, the loader's reasons, and --trace lines that
// survive a crash. In-process through the stand-in host, and through korrin-host as its users
// run it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/fault_sites.h"
#include "host/standin_host.h"
#include "tests/support/run_program.h"
#include "tests/support/utf8_path.h"

namespace {

namespace fs = std::filesystem;

using host::Access;
using host::Address;
using Result = host::ProgramRun;

// These paths are set before main runs and are only read after that. kPlugin is used by the loader
// test alone, which is compiled for Windows.
const std::string kTool = host::BuiltFile(KORRIN_HOST_TOOL);
const std::string kCrashing = host::BuiltFile(KORRIN_CRASHING_PLUGIN);
const std::string kThreaded = host::BuiltFile(KORRIN_THREADED_PLUGIN);
const std::string kPlugin = host::BuiltFile(KORRIN_PLUGIN);

// An exact, case-sensitive substring test, so expected texts can stop short of thread numbers and
// addresses that change from run to run. An empty part matches any text.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A tool that didn't start is a non-fatal failure: ADD_FAILURE works in a function that returns a
// value, where ASSERT_ macros don't. The result is returned all the same, so the caller's own
// checks still run on it.
Result RunTool(const std::vector<std::string>& args) {
  const Result r = host::RunProgram(kTool, args);
  if (!r.started) ADD_FAILURE() << r.failure;
  return r;
}

// The brackets keep an empty argument visible: {"call", "", "Fac", "1"} shows as korrin-host
// [call] [] [Fac] [1].
std::string Show(const std::vector<std::string>& args, const Result& r) {
  std::string line = "korrin-host";
  for (const std::string& a : args) line += " [" + a + "]";
  return line + "\nexit " + std::to_string(r.code) + "\nstdout:\n" + r.out + "stderr:\n" + r.err;
}

// The sum is done on the address as a number, since the offsets reach past the end of the bytes,
// where pointer arithmetic would be undefined. Nothing is read there.
Address At(std::string_view bytes, std::ptrdiff_t offset) {
  return host::AddressOf(bytes.data()) + static_cast<Address>(offset);
}

// --- what an address hit, in-process ----------------------------------------------------------

struct SiteCase {
  Address address;
  Access access;
  std::string want;  // "" for an address of no object's
};

// EXPECT_EQ lets the remaining cases run after a mismatch. The wanted text is printed too, as the
// raw address says little.
void ExpectSites(const std::vector<SiteCase>& cases) {
  for (const SiteCase& c : cases)
    EXPECT_EQ(host::DescribeAccess(c.address, c.access), c.want) << c.want;
}

TEST(FaultSites, AnAddressInOrBesideAGuardedObjectNamesIt) {
  host::Host h;
  const host::MemoryBlock block = h.NewMemoryBlock("12345678");
  const host::String text = h.NewString("abc");
  // Both views are kept past the freeing below. From then on only their start addresses are used,
  // never the bytes.
  const std::string_view blockBytes = h.BytesView(block), textBytes = h.BytesView(text);
  // The host's C string for `text`, as a plug-in gets it.
  using CString = const char* (*)(void*);
  // Resolve gives an untyped entry, so it is turned into a function of the right signature before
  // the call.
  const auto cstring =
      host::FunctionAt<CString>(host::AddressOf(host::Host::Resolve("StringGetCString")));
  const char* copy = cstring(reinterpret_cast<void*>(text.addr));
  // Fatal, because the cases below compute addresses from this pointer.
  ASSERT_NE(copy, nullptr);
  // The count is the distance past the last valid byte, not the size of the access. The block's
  // bytes are 0 to 7, so offset 8 is 1 byte past and offset 11 is 4 (11 - 8 + 1). The text "abc"
  // ends after offset 2, but its C string also owns the terminating zero at offset 3, so there the
  // first byte past is offset 4. The last two addresses, one near null and one 3 MiB beyond the
  // block's start, must be tied to no object.
  ExpectSites({
      {At(blockBytes, 8), Access::Write,
       "wrote 1 byte past the end of the 8-byte memory block made by the test"},
      {At(blockBytes, 11), Access::Read,
       "read 4 bytes past the end of the 8-byte memory block made by the test"},
      {At(textBytes, 1), Access::Write,
       "wrote into the text of the string \"abc\" made by the test"},
      {At(textBytes, 3), Access::Read,
       "read 1 byte past the end of the text of the string \"abc\" made by the test"},
      {host::AddressOf(copy) + 4, Access::Read,
       "read 1 byte past the end of the C string StringGetCString gave for the string \"abc\" "
       "made by the test"},
      {host::AddressOf(copy), Access::Write,
       "wrote into the C string StringGetCString gave for the string \"abc\" made by the test"},
      {0x10, Access::Read, ""},
      {At(blockBytes, 0) + 3 * static_cast<Address>(1u << 20), Access::Read, ""},
  });
  // Freed, the objects are still known for a while (their bytes made inaccessible).
  EXPECT_TRUE(h.CheckAccounting().empty());
  // Both offsets lie inside their objects, so the wording must now come from the freed state and
  // not from a position past the end. This has to follow the accounting check, before which the
  // same addresses belong to live objects.
  ExpectSites({
      {At(blockBytes, 2), Access::Read,
       "read the freed 8-byte memory block made by the test after it was freed"},
      {At(textBytes, 0), Access::Write,
       "wrote into the text of the freed string \"abc\" made by the test after it was freed"},
  });
}

// DescribeNullCall takes no arguments: its answer depends on what the resolver has answered so
// far, so the order of the Resolve calls decides each expected text.
TEST(FaultSites, ACallThroughNullNamesTheServicesAnsweredNull) {
  host::Host h;
  // "KorrinFuture" is asked for on purpose further down.
  h.SetUnknownNamesAreFaults(false);
  // The starting point: no name has been answered null yet, so there is nothing to name.
  EXPECT_EQ(host::DescribeNullCall(), "");
  // Must come before the Resolve, which otherwise would have a service to give.
  h.Withdraw("newMemoryBlock");
  EXPECT_EQ(host::Host::Resolve("newMemoryBlock"), nullptr);
  EXPECT_EQ(host::DescribeNullCall(),
            "the resolver answered null for \"newMemoryBlock\" (withdrawn): the plug-in called "
            "that service through null");
  EXPECT_EQ(host::Host::Resolve("KorrinFuture"), nullptr);
  EXPECT_NE(host::Host::Resolve("REALBuildString"), nullptr);  // answered: not among them
  // The earlier name is kept and comes first. With two candidates the text can no longer say which
  // was called, so "that service" becomes "one of them".
  EXPECT_EQ(host::DescribeNullCall(),
            "the resolver answered null for \"newMemoryBlock\" (withdrawn) and \"KorrinFuture\" "
            "(not offered by this host): the plug-in called one of them through null");
}

// --- through korrin-host ----------------------------------------------------------------------

struct ToolCase {
  const char* what;
  std::vector<std::string> args;
  // Exit codes seen in these tests: 0 when nothing was wrong, 1 for a reported fault, 3 when the
  // plug-in couldn't be loaded, 4 for a crash.
  int code;
  std::vector<std::string> out, err;  // parts each stream must hold
  // An empty stderr would satisfy these, so they mean something only beside parts in err.
  std::vector<std::string> notInErr;  // parts stderr must not hold
};

TEST(KorrinHostFaults, EachNamedAtItsCause) {
  // Messages holding a thread number are split around it, and each piece is looked for on its own.
  const ToolCase cases[] = {
      {"a thread's service calls are faults of their own, never the running entry's",
       {"call", kThreaded, "Idle", "2000"},
       1,
       {},
       {"korrin-host: fault: thread ",
        " called REALBuildString, but the host serves only the thread that loaded the plug-in "
        "(thread ",
        " called PluginRegisterMethod, but the host serves only the thread that loaded the "
        "plug-in (thread "},
       {"during Idle", "left string"}},
      {"a registration after REALPluginMain returned is refused",
       {"call", kThreaded, "Enroll"},
       1,
       {},
       {"korrin-host: fault: during Enroll: PluginRegisterMethod was called after "
        "REALPluginMain returned (thread ",
        "REALPluginMain runs; not registered\n"},
       {}},
      {"a plug-in that keeps the rules while loading passes check",
       {"check", kThreaded},
       0,
       {},
       {},
       {}},
      {"the service calls made before a crash are traced all the same, each as it happens",
       {"call", "--trace", kCrashing, "Overrun"},
#if defined(__SANITIZE_ADDRESS__)
       1,  // AddressSanitizer's report
#else
       4,  // the crash (Windows, and native builds without AddressSanitizer)
#endif
       {"host: phase: the call of Overrun\n", "host: newMemoryBlock(8) -> 0x",
        "host: memoryBlockGetPtr(0x"},
       {},
       {}},
      {"a result that is no live string is said plainly",
       {"call", kCrashing, "Bogus"},
       1,
       {"= 0x10, which is not a live string (no string the host made, or one already freed)\n"},
       {"fault: during Bogus: returned 0x10, which is not a live object of this host"},
       {}},
      {"the empty path is quoted",
       {"call", "", "Fac", "1"},
       3,
       {},
       {"korrin-host: cannot load \"\": there is no such file"},
       {}},
  };
  // Each case is a run of its own process, so a crash in one can't disturb the next.
  for (const ToolCase& c : cases) {
    const Result r = RunTool(c.args);
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << Show(c.args, r);
    for (const std::string& part : c.out)
      EXPECT_TRUE(Contains(r.out, part)) << c.what << ": " << part << "\n" << Show(c.args, r);
    for (const std::string& part : c.err)
      EXPECT_TRUE(Contains(r.err, part)) << c.what << ": " << part << "\n" << Show(c.args, r);
    for (const std::string& part : c.notInErr)
      EXPECT_FALSE(Contains(r.err, part)) << c.what << ": " << part << "\n" << Show(c.args, r);
  }
}

#if defined(_WIN32)
// The crash handlers are korrin-host's own only where AddressSanitizer doesn't report crashes.
TEST(KorrinHostCrash, SaidAtItsCause) {
  // The args hold only the entry and its arguments; the loop puts "call" and the plug-in in front.
  // 0xC0000005 is Windows' access violation, and the texts stop before addresses that vary.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> parts;
  } cases[] = {
      {{"Overrun"},
       {"the plug-in crashed during the call of Overrun (exception 0xC0000005 at 0x",
        "korrin-host: at (anonymous namespace)::Overrun()+0x",
        "korrin-host: the plug-in wrote 1 byte past the end of the 8-byte memory block made by "
        "newMemoryBlock during Overrun\n"}},
      {{"Scribble", "abc"},
       {"korrin-host: the plug-in wrote into the text of the borrowed string argument 1 of "
        "Scribble\n"}},
      {{"ScribbleCopy", "abc"},
       {"korrin-host: the plug-in wrote into the C string StringGetCString gave for the "
        "borrowed string argument 1 of ScribbleCopy\n"}},
      {{"CallMissing"},
       {"the plug-in crashed during the call of CallMissing",
        "korrin-host: the resolver answered null for \"KorrinNoSuchService\" (not offered by "
        "this host): the plug-in called that service through null\n"}},
      {{"ReadNull"}, {"the plug-in crashed during the call of ReadNull", "korrin-host: at "}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"call", kCrashing};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = RunTool(args);
    EXPECT_EQ(r.code, 4) << Show(args, r);
    for (const std::string& part : c.parts)
      EXPECT_TRUE(Contains(r.err, part)) << part << "\n" << Show(args, r);
  }
}

// The loader's reasons, from the file itself: a 32-bit DLL cut short, a 64-bit one, a server
// that isn't there.
TEST(KorrinHostLoader, NamesTheRealCause) {
  // The path is UTF-8, which a narrow Windows path wouldn't assume. Binary mode keeps line-end
  // translation from changing the bytes.
  std::ifstream in(fs::u8path(kPlugin), std::ios::binary);
  const std::string dll((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that couldn't be opened gives an empty string, caught here before the header is read.
  // More than 4096 bytes also ensures that the first copy really is shortened.
  ASSERT_GT(dll.size(), 4096u);
  const fs::path truncated = host::ScratchFile("korrin_truncated.dll");
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // tool opens it.
  std::ofstream(truncated, std::ios::binary) << dll.substr(0, 4096);
  const fs::path cut = host::ScratchFile("korrin_cut.dll");
  std::uint32_t peAt = 0;
  // The DOS header holds the offset of the PE signature at 0x3c. Copying the bytes avoids a
  // misaligned read.
  std::memcpy(&peAt, dll.data() + 0x3c, sizeof peAt);
  // Ten bytes cover the 4-byte signature and 6 of the 20 bytes of the file header after it.
  std::ofstream(cut, std::ios::binary) << dll.substr(0, peAt + 10);
  // Cut at 4096 bytes like the first copy, yet expected to be refused as 64-bit: the machine type
  // is the reason given, not the missing sections.
  std::string wide = dll.substr(0, 4096);
  // The machine word follows the 4-byte signature and is stored low byte first, so 0x8664 is
  // written as 64, 86.
  wide[peAt + 4] = '\x64';  // the machine word: AMD64
  wide[peAt + 5] = '\x86';
  const fs::path sixtyFour = host::ScratchFile("korrin_64.dll");
  std::ofstream(sixtyFour, std::ios::binary) << wide;
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {host::Utf8(truncated), ": the file is truncated: its sections need "},
      {host::Utf8(cut),
       ": the file is truncated or damaged: it begins as a Windows DLL, but its PE header is cut "
       "short"},
      {host::Utf8(sixtyFour), ": it is a 64-bit Windows DLL, not a 32-bit one (Windows error "},
      {"\\\\korrin-no-such-server\\share\\plugin.dll", "the network path can't be reached"},
  };
  // The check stops at loading, hence exit code 3 for all four.
  for (const auto& c : cases) {
    const std::vector<std::string> args = {"check", c.path};
    const Result r = RunTool(args);
    EXPECT_EQ(r.code, 3) << Show(args, r);
    EXPECT_TRUE(Contains(r.err, c.message)) << c.message << "\n" << Show(args, r);
  }
  // The loop uses no fatal assertions, so a failed case doesn't skip this cleanup. The network
  // path made no file.
  fs::remove(truncated);
  fs::remove(cut);
  fs::remove(sixtyFour);
}
#endif

}  // namespace
