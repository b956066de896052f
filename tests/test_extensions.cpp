// The folderitem and object extensions and the lock-count rows, called as the host calls them.
// Natively the volume figures come from the fake platform; under Wine they are checked against
// the program's own GetDiskFreeSpaceExA. Every test ends with the host's accounting checked,
// so a path that is not released exactly once fails it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/lock_count.h"
#include "host/testing.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/service_calls.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include "tests/support/fake_platform.h"
#endif

namespace {

using host::FolderItem;
using host::LogEntry;
using host::ServiceCallNames;

constexpr char kFolderItem[] = "folderitem";
constexpr char kObject[] = "object";

// The four volume methods of folderitem; each gives -1 or -1.0 when it can't have its figure.
constexpr std::string_view kVolumeMethods[] = {"VolumeSizeKB", "VolumeSize", "VolumeFreeSizeKB",
                                               "VolumeFreeSize"};

// Every path that REALpathFromFolderItem handed out came back through REALUnlockString exactly
// once, and nothing else was unlocked.
void ExpectEveryPathReleasedOnce(const host::Host& h) {
  std::multiset<std::uint64_t> handedOut, released;
  for (const LogEntry& call : h.Calls("REALpathFromFolderItem")) {
    if (call.result != 0) handedOut.insert(call.result);
  }
  for (const LogEntry& call : h.Calls("REALUnlockString")) released.insert(call.args.at(0));
  EXPECT_EQ(handedOut, released);
}

class ExtensionsTest : public host::HostTest {
 protected:
  std::int32_t SizeKB(FolderItem f) {
    return host.CallMethod<std::int32_t>(kFolderItem, "VolumeSizeKB", f);
  }
  double Size(FolderItem f) { return host.CallMethod<double>(kFolderItem, "VolumeSize", f); }
  std::int32_t FreeKB(FolderItem f) {
    return host.CallMethod<std::int32_t>(kFolderItem, "VolumeFreeSizeKB", f);
  }
  double Free(FolderItem f) { return host.CallMethod<double>(kFolderItem, "VolumeFreeSize", f); }
  bool Equal(FolderItem a, FolderItem b) {
    return host.CallMethod<bool>(kFolderItem, "equal", a, b);
  }
  // Any of kVolumeMethods, its result as a double (the KB methods return an Integer).
  double Figure(std::string_view method, FolderItem f) {
    if (method.ends_with("KB")) return host.CallMethod<std::int32_t>(kFolderItem, method, f);
    return host.CallMethod<double>(kFolderItem, method, f);
  }
};

// ---- Volume sizes: exact figures from the fake platform ----------------------------------------

#if !defined(_WIN32)

struct VolumeCase {
  std::uint64_t bytes;
  std::int32_t kilobytes;
  double asDouble;
};

constexpr std::uint64_t kTiB = std::uint64_t{1} << 40;

const VolumeCase kVolumeCases[] = {
    {0, 0, 0.0},
    {1023, 0, 1023.0},  // less than one KB is dropped
    {1024, 1, 1024.0},
    {1073741824, 1048576, 1073741824.0},             // 1 GiB
    {5000000000, 4882812, 5000000000.0},             // remainder of 512 bytes dropped
    {2 * kTiB - 1024, 2147483647, 2199023254528.0},  // the largest KB count an Integer holds
    {2 * kTiB - 1, 2147483647, 2199023255551.0},
    {2 * kTiB, 2147483647, 2199023255552.0},         // 2^31 KB: too large, never negative
    {4 * kTiB, 2147483647, 4398046511104.0},         // low 32 bits of the KB count are 0
    {4 * kTiB + 1024, 2147483647, 4398046512128.0},  // low 32 bits would read as 1
    {8 * kTiB - 1024, 2147483647, 8796093021184.0},  // low 32 bits would read as -1
    {(std::uint64_t{1} << 53) + 1, 2147483647, 9007199254740992.0},  // rounded to nearest
    {~std::uint64_t{0}, 2147483647, 18446744073709551616.0},
};

TEST_F(ExtensionsTest, VolumeFiguresFromTheTotalAndTotalFreeCounts) {
  const FolderItem item = host.NewFolderItem("C:\\");
  auto& fake = korrin::fake::Platform();
  for (const VolumeCase& c : kVolumeCases) {
    SCOPED_TRACE(c.bytes);
    // The count available to the caller is never used; each pair of methods takes its own count.
    fake.volume = {.availableToCaller = 12345, .totalBytes = c.bytes, .totalFreeBytes = 7 * 1024};
    EXPECT_EQ(SizeKB(item), c.kilobytes);
    EXPECT_EQ(Size(item), c.asDouble);
    EXPECT_EQ(FreeKB(item), 7);
    EXPECT_EQ(Free(item), 7168.0);

    fake.volume = {.availableToCaller = 12345, .totalBytes = 9 * 1024, .totalFreeBytes = c.bytes};
    EXPECT_EQ(FreeKB(item), c.kilobytes);
    EXPECT_EQ(Free(item), c.asDouble);
    EXPECT_EQ(SizeKB(item), 9);
    EXPECT_EQ(Size(item), 9216.0);
  }
  ExpectEveryPathReleasedOnce(host);
}

TEST_F(ExtensionsTest, PathTextReachesThePlatformUnchanged) {
  const std::string path = "D:\\Mixed Case\\..\\trailing dot.\\";
  const FolderItem item = host.NewFolderItem(path);
  SizeKB(item);
  Size(item);
  FreeKB(item);
  Free(item);
  EXPECT_EQ(korrin::fake::Platform().diskPaths, std::vector<std::string>(4, path));
}

TEST_F(ExtensionsTest, RejectedPathGivesTheFailureValuesAndIsStillReleased) {
  korrin::fake::Platform().diskSucceeds = false;
  korrin::fake::Platform().volume = {1, 2, 3};  // not to be read after a failure
  const FolderItem item = host.NewFolderItem("Q:\\");
  for (std::string_view method : kVolumeMethods) EXPECT_EQ(Figure(method, item), -1.0) << method;
  EXPECT_EQ(host.Calls("REALUnlockString").size(), 4u);
  ExpectEveryPathReleasedOnce(host);
}

#endif  // !_WIN32

// ---- Volume sizes: the real Win32 -------------------------------------------------------------

#if defined(_WIN32)

struct DiskFigures {
  ULARGE_INTEGER available, total, free;
  friend bool operator==(const DiskFigures& a, const DiskFigures& b) {
    return a.total.QuadPart == b.total.QuadPart && a.free.QuadPart == b.free.QuadPart;
  }
};

DiskFigures QueryDisk(const char* path) {
  DiskFigures figures{};
  EXPECT_NE(GetDiskFreeSpaceExA(path, &figures.available, &figures.total, &figures.free), 0);
  return figures;
}

std::int32_t ExpectedKB(ULARGE_INTEGER bytes) {
  const std::uint64_t kilobytes = bytes.QuadPart / 1024;
  return kilobytes > 2147483647u ? 2147483647 : static_cast<std::int32_t>(kilobytes);
}

// Other programs write to the same disk, so the free space can move between two readings: the
// plug-in's answers count only when this program's own readings around them agree.
TEST_F(ExtensionsTest, VolumeOfDriveCMatchesGetDiskFreeSpaceEx) {
  const FolderItem item = host.NewFolderItem("C:\\");
  bool steady = false;
  for (int attempt = 0; attempt < 50 && !steady; ++attempt) {
    const DiskFigures before = QueryDisk("C:\\");
    const std::int32_t totalKB = SizeKB(item);
    const double totalBytes = Size(item);
    const std::int32_t freeKB = FreeKB(item);
    const double freeBytes = Free(item);
    const DiskFigures after = QueryDisk("C:\\");
    if (!(before == after)) continue;
    steady = true;
    EXPECT_GT(before.total.QuadPart, 0u);
    EXPECT_EQ(totalBytes, static_cast<double>(before.total.QuadPart));
    EXPECT_EQ(totalKB, ExpectedKB(before.total));
    EXPECT_EQ(freeBytes, static_cast<double>(before.free.QuadPart));
    EXPECT_EQ(freeKB, ExpectedKB(before.free));
  }
  EXPECT_TRUE(steady) << "the free space of C: never held still for one round of calls";
  ExpectEveryPathReleasedOnce(host);
}

TEST_F(ExtensionsTest, DriveThatDoesNotExistGivesTheFailureValues) {
  const DWORD drives = GetLogicalDrives();
  char letter = 0;
  for (char c = 'Z'; c >= 'D' && letter == 0; --c) {
    if ((drives & (1u << (c - 'A'))) == 0) letter = c;
  }
  ASSERT_NE(letter, 0) << "every drive letter is taken";
  const std::string path = std::string(1, letter) + ":\\";
  const FolderItem item = host.NewFolderItem(path);
  for (std::string_view method : kVolumeMethods) {
    EXPECT_EQ(Figure(method, item), -1.0) << method << " on " << path;
  }
  EXPECT_EQ(host.Calls("REALUnlockString").size(), 4u);
  ExpectEveryPathReleasedOnce(host);
}

#endif  // _WIN32

// ---- Volume sizes: no path, no text ----------------------------------------------------------

TEST_F(ExtensionsTest, VolumeMethodsWithoutAPathOrItsText) {
  const FolderItem noPath = host.NewFolderItem(std::nullopt);
  const FolderItem item = host.NewFolderItem("C:\\");
  for (const char* failing : {"REALpathFromFolderItem", "StringGetCString"}) {
    for (std::string_view method : kVolumeMethods) {
      SCOPED_TRACE(std::string(method) + " with " + failing + " failing");
      host.FailNth(failing, 1);
      EXPECT_EQ(Figure(method, item), -1.0);
    }
  }
  EXPECT_EQ(SizeKB(noPath), -1);
  EXPECT_EQ(Size(noPath), -1.0);
  EXPECT_EQ(SizeKB(FolderItem{}), -1);
  EXPECT_EQ(Free(FolderItem{}), -1.0);
#if !defined(_WIN32)
  EXPECT_TRUE(korrin::fake::Platform().diskPaths.empty());
#endif
  // Only the four paths whose text failed were handed out; each came back.
  EXPECT_EQ(host.Calls("REALUnlockString").size(), 4u);
  ExpectEveryPathReleasedOnce(host);
}

// A host that lacks StringGetCString: every path is still given back. Needs the plug-in loaded
// afresh, so that no earlier test has bound the service.
TEST(ExtensionsWithoutServices, PathWithoutTextIsReleased) {
  host::Host h;
  h.Withdraw("StringGetCString");
  host::LoadPluginFile(h);
  const FolderItem a = h.NewFolderItem("C:\\");
  const FolderItem b = h.NewFolderItem("C:\\");
  EXPECT_EQ(h.CallMethod<std::int32_t>(kFolderItem, "VolumeSizeKB", a), -1);
  EXPECT_EQ(h.CallMethod<double>(kFolderItem, "VolumeFreeSize", a), -1.0);
  EXPECT_FALSE(h.CallMethod<bool>(kFolderItem, "equal", a, b));
  EXPECT_FALSE(h.CallMethod<bool>(kFolderItem, "equal", a, a));
  EXPECT_EQ(h.Calls("REALUnlockString").size(), 6u);
  ExpectEveryPathReleasedOnce(h);
  const std::vector<std::string> faults = h.CheckAccounting();
  EXPECT_TRUE(faults.empty()) << host::JoinFaults(faults);
}

TEST(ExtensionsWithoutServices, NoPathServiceMeansFailureValues) {
  host::Host h;
  h.Withdraw("REALpathFromFolderItem");
  host::LoadPluginFile(h);
  const FolderItem a = h.NewFolderItem("C:\\");
  EXPECT_EQ(h.CallMethod<std::int32_t>(kFolderItem, "VolumeFreeSizeKB", a), -1);
  EXPECT_EQ(h.CallMethod<double>(kFolderItem, "VolumeSize", a), -1.0);
  EXPECT_FALSE(h.CallMethod<bool>(kFolderItem, "equal", a, a));
  EXPECT_EQ(h.CallMethod<FolderItem>(kFolderItem, "Root", a), FolderItem{});
  EXPECT_TRUE(h.Calls("REALUnlockString").empty());
  const std::vector<std::string> faults = h.CheckAccounting();
  EXPECT_TRUE(faults.empty()) << host::JoinFaults(faults);
}

// ---- equal -----------------------------------------------------------------------------------

TEST_F(ExtensionsTest, EqualComparesPathsByteForByte) {
  struct Case {
    std::optional<std::string> left, right;
    bool equal;
  };
  const Case cases[] = {
      {"C:\\Data\\notes.txt", "C:\\Data\\notes.txt", true},   // two items, one path
      {"C:\\Data\\notes.txt", "c:\\data\\NOTES.TXT", false},  // letter case counts
      {"C:\\Data", "C:\\Data\\", false},                      // no normalising
      {"C:\\Data\\..\\Data", "C:\\Data", false},
      {"C:\\Data", "C:\\Date", false},
      {"C:\\Data", std::nullopt, false},  // an item without a path
      {std::nullopt, "C:\\Data", false},
      {std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left.value_or("(no path)") + " vs " + c.right.value_or("(no path)"));
    EXPECT_EQ(Equal(host.NewFolderItem(c.left), host.NewFolderItem(c.right)), c.equal);
  }
  ExpectEveryPathReleasedOnce(host);
}

TEST_F(ExtensionsTest, EqualWithItselfAndWithNil) {
  const FolderItem item = host.NewFolderItem("C:\\Data");
  EXPECT_TRUE(Equal(item, item));
  host.ClearLog();
  EXPECT_FALSE(Equal(item, FolderItem{}));
  EXPECT_FALSE(Equal(FolderItem{}, item));
  EXPECT_FALSE(Equal(FolderItem{}, FolderItem{}));
  EXPECT_TRUE(ServiceCallNames(host).empty());  // nil is answered without the host
}

TEST_F(ExtensionsTest, EqualReleasesTheItemsPathThenTheReceivers) {
  const FolderItem receiver = host.NewFolderItem("C:\\A");
  const FolderItem item = host.NewFolderItem("C:\\A");
  host.ClearLog();
  EXPECT_TRUE(Equal(receiver, item));
  const std::vector<LogEntry> paths = host.Calls("REALpathFromFolderItem");
  const std::vector<LogEntry> unlocks = host.Calls("REALUnlockString");
  ASSERT_EQ(paths.size(), 2u);
  ASSERT_EQ(unlocks.size(), 2u);
  EXPECT_EQ(paths[0].args.at(0), receiver.addr);
  EXPECT_EQ(paths[1].args.at(0), item.addr);
  EXPECT_EQ(unlocks[0].args.at(0), paths[1].result);
  EXPECT_EQ(unlocks[1].args.at(0), paths[0].result);
}

TEST_F(ExtensionsTest, EqualIsFalseWhenAPathOrItsTextFails) {
  const FolderItem a = host.NewFolderItem("C:\\A");
  const FolderItem b = host.NewFolderItem("C:\\A");
  for (const char* failing : {"REALpathFromFolderItem", "StringGetCString"}) {
    for (int nth : {1, 2}) {  // the receiver's, then the item's
      SCOPED_TRACE(std::string(failing) + " #" + std::to_string(nth));
      host.FailNth(failing, nth);
      EXPECT_FALSE(Equal(a, b));
      host.FailNth(failing, 0);
    }
  }
  ExpectEveryPathReleasedOnce(host);
}

// ---- FSSpec, FSRef, Root ---------------------------------------------------------------------

TEST_F(ExtensionsTest, FSSpecFSRefAndRootAnswerNil) {
  for (const std::optional<std::string>& path :
       {std::optional<std::string>("C:\\Data"), std::optional<std::string>()}) {
    const FolderItem item = host.NewFolderItem(path);
    host.ClearLog();
    EXPECT_EQ(host.CallMethod<host::MemoryBlock>(kFolderItem, "FSSpec", item), host::MemoryBlock{});
    EXPECT_EQ(host.CallMethod<host::MemoryBlock>(kFolderItem, "FSRef", item), host::MemoryBlock{});
    EXPECT_TRUE(ServiceCallNames(host).empty());
    EXPECT_EQ(host.CallMethod<FolderItem>(kFolderItem, "Root", item), FolderItem{});
  }
  EXPECT_EQ(host.CallMethod<FolderItem>(kFolderItem, "Root", FolderItem{}), FolderItem{});
  host.FailNth("REALpathFromFolderItem", 1);
  EXPECT_EQ(host.CallMethod<FolderItem>(kFolderItem, "Root", host.NewFolderItem("C:\\")),
            FolderItem{});
  ExpectEveryPathReleasedOnce(host);
}

TEST_F(ExtensionsTest, RootGivesItsPathBackAtOnce) {
  const FolderItem item = host.NewFolderItem("C:\\Data");
  host.ClearLog();
  host.CallMethod<FolderItem>(kFolderItem, "Root", item);
  EXPECT_EQ(ServiceCallNames(host),
            (std::vector<std::string>{"REALpathFromFolderItem", "REALUnlockString"}));
  ExpectEveryPathReleasedOnce(host);
}

// ---- ReferenceCount and the lock counts ------------------------------------------------------

TEST_F(ExtensionsTest, ReferenceCountIsTheCountLessOne) {
  for (int refs : {1, 2, 3, 10}) {
    const host::Object object = host.NewObject(refs);
    EXPECT_EQ(host.CallMethod<std::int32_t>(kObject, "ReferenceCount", object), refs - 1);
    EXPECT_EQ(host.RefCount(object.addr), refs);  // only read
  }
  // Any object will do as the receiver.
  const FolderItem item = host.NewFolderItem("C:\\", 4);
  EXPECT_EQ(host.CallMethod<std::int32_t>(kObject, "ReferenceCount", item), 3);
  EXPECT_EQ(host.CallMethod<std::int32_t>(kObject, "ReferenceCount", host::Object{}), 0);
}

TEST_F(ExtensionsTest, LockCountsOfStringsPicturesAndMemoryBlocks) {
  for (int refs : {1, 3}) {
    const host::String s = host.NewString("text", 0, refs);
    const host::Picture p = host.NewPicture(refs);
    const host::MemoryBlock m = host.NewMemoryBlock("ab", refs);
    host.ClearLog();
    EXPECT_EQ(host.Call<std::int32_t>("GetStringLockCount", s), refs - 1);
    EXPECT_EQ(host.Call<std::int32_t>("GetPictureLockCount", p), refs - 1);
    EXPECT_EQ(host.Call<std::int32_t>("GetMemoryBlockLockCount", m), refs - 1);
    EXPECT_TRUE(ServiceCallNames(host).empty());  // read from the record, no host call
    EXPECT_EQ(host.RefCount(s.addr), refs);
  }
  EXPECT_EQ(host.Call<std::int32_t>("GetStringLockCount", host::String{}), 0);
  EXPECT_EQ(host.Call<std::int32_t>("GetPictureLockCount", host::Picture{}), 0);
  EXPECT_EQ(host.Call<std::int32_t>("GetMemoryBlockLockCount", host::MemoryBlock{}), 0);
}

// Counts no host would hold, read from hand-made records: the subtraction wraps as a 32-bit
// signed integer and reads only the low 32 bits of the word.
TEST(LockCount, WrapsAsA32BitInteger) {
  struct Case {
    std::uint32_t word;
    std::int32_t count;
  };
  const Case cases[] = {
      {0, -1}, {1, 0}, {0x7FFFFFFF, 0x7FFFFFFE}, {0x80000000u, 0x7FFFFFFF}, {0xFFFFFFFFu, -2}};
  for (const Case& c : cases) {
    alignas(8) unsigned char record[4 * sizeof(void*)];
    std::memset(record, 0x5A, sizeof record);  // the host's words, above the count
    std::memcpy(record, &c.word, sizeof c.word);
    EXPECT_EQ(korrin::LockCount(reinterpret_cast<korrin::HostObject>(record)), c.count) << c.word;
  }
}

}  // namespace
