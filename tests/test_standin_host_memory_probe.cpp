// The host's probes of memory a plug-in points it to (host/memory_probe), on pages whose access
// the test sets: one range at a time, and ranges in batches larger than one request to the
// system takes, as the registered records are read after every call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/guarded_memory.h"
#include "host/memory_probe.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

using host::Address;
using host::MemoryRange;
using host::detail::GuardedRegion;

namespace {

std::size_t Page() { return host::detail::PageSize(); }

// Makes the page at `at` inaccessible (or accessible again).
void SetPageAccess(Address at, bool accessible) {
#ifdef _WIN32
  DWORD old = 0;
  ASSERT_NE(VirtualProtect(reinterpret_cast<void*>(at), Page(),
                           accessible ? PAGE_READWRITE : PAGE_NOACCESS, &old),
            0);
#else
  ASSERT_EQ(mprotect(reinterpret_cast<void*>(at), Page(),
                     accessible ? PROT_READ | PROT_WRITE : PROT_NONE),
            0);
#endif
}

// Four pages of bytes 0, 1, 2, ... flush against the guard page, the third one inaccessible.
struct Pages {
  GuardedRegion region = GuardedRegion::Allocate(4 * host::detail::PageSize());
  Address first = 0;

  Pages() {
    first = host::AddressOf(region.data());
    for (std::size_t i = 0; i < region.size(); ++i)
      region.data()[i] = static_cast<std::byte>(i * 7 % 251);
    SetPageAccess(Hole(), false);
  }
  ~Pages() { SetPageAccess(Hole(), true); }
  Address Hole() const { return first + 2 * Page(); }
  Address End() const { return first + region.size(); }  // the guard page
};

TEST(MemoryProbe, OneRangeIsReadableWhereEveryPageItTouchesIs) {
  Pages pages;
  ASSERT_TRUE(pages.region.valid());
  const std::size_t page = Page();
  const Address hole = pages.Hole(), end = pages.End();
  struct Case {
    const char* what;
    Address at;
    std::size_t size;
    bool readable;
  } cases[] = {
      {"nothing at all", 0, 0, true},
      {"nothing at a null address", 0, 0, true},
      {"a null address", 0, 1, false},
      {"a range wrapping the address space", ~Address{0} - 3, 8, false},
      {"the first two pages", pages.first, 2 * page, true},
      {"one byte below the hole", hole - 1, 1, true},
      {"two pages into the hole", pages.first + 1, 2 * page, false},
      {"the hole's last byte", hole + page - 1, 1, false},
      {"a range across the hole", pages.first, 4 * page, false},
      {"the last page", hole + page, page, true},
      {"the last page and one byte of the guard", hole + page, page + 1, false},
      {"the guard page", end, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::IsReadable(c.at, c.size), c.readable) << c.what;
    EXPECT_EQ(host::IsWritable(c.at, c.size), c.readable) << c.what;
  }
  // Probing for writing writes nothing of its own.
  for (std::size_t i = 0; i < 2 * page; ++i)
    ASSERT_EQ(pages.region.data()[i], static_cast<std::byte>(i * 7 % 251)) << "byte " << i;
}

TEST(MemoryProbe, ReadOnlyMemoryIsReadableButNotWritable) {
  GuardedRegion region = GuardedRegion::Allocate(3 * Page() + 5);
  ASSERT_TRUE(region.valid());
  std::memset(region.data(), 'k', region.size());
  region.MakeReadOnly();
  const Address at = host::AddressOf(region.data());
  EXPECT_TRUE(host::IsReadable(at, region.size()));
  EXPECT_FALSE(host::IsWritable(at, region.size()));
  EXPECT_FALSE(host::IsWritable(at + region.size() - 1, 1));
  MemoryRange ranges[] = {{at, region.size()}, {at + 7, 1}, {0, 0}};
  host::MarkWritable(ranges);
  EXPECT_FALSE(ranges[0].ok);
  EXPECT_FALSE(ranges[1].ok);
  EXPECT_TRUE(ranges[2].ok) << "nothing at all can always be written";
}

// More ranges than one request takes, the unreadable ones among them: each marked for itself,
// and the bytes of every readable one read into its place.
TEST(MemoryProbe, ABatchMarksEveryRangeForItself) {
  Pages pages;
  ASSERT_TRUE(pages.region.valid());
  const std::size_t page = Page();
  std::vector<MemoryRange> ranges;
  std::vector<bool> readable;
  for (std::size_t i = 0; i < 3000; ++i) {
    const std::size_t size = i % 13;
    switch (i % 5) {
      case 0:  // in the hole, or reaching into it from below
        ranges.push_back({pages.Hole() - (i % 3), size + 3});
        readable.push_back(false);
        break;
      case 1:  // the guard page after the last one
        ranges.push_back({pages.End() - size / 2, size + 1});
        readable.push_back(false);
        break;
      case 2:
        ranges.push_back({(i % 7) == 0 ? 0 : pages.first + i % page, (i % 7) == 0 ? 0 : size});
        readable.push_back(true);
        break;
      default:  // the first two pages, and the last one
        ranges.push_back({(i % 2 ? pages.first : pages.Hole() + page) + i % (page - 12), size});
        readable.push_back(true);
    }
  }
  ranges.push_back({0, 4});
  readable.push_back(false);
  std::size_t total = 0;
  for (const MemoryRange& r : ranges) total += r.size;
  std::vector<char> bytes(total, '\x5A');
  host::ReadRanges(ranges, bytes.data());

  std::size_t offset = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    const MemoryRange& r = ranges[i];
    ASSERT_EQ(r.ok, readable[i]) << "range " << i << " (" << r.size << " bytes)";
    if (r.ok && r.size != 0) {
      EXPECT_EQ(std::memcmp(bytes.data() + offset, reinterpret_cast<const void*>(r.at), r.size), 0)
          << "range " << i;
    }
    offset += r.size;
  }
  host::MarkWritable(ranges);
  for (std::size_t i = 0; i < ranges.size(); ++i)
    ASSERT_EQ(ranges[i].ok, readable[i]) << "range " << i << " for writing";
}

// Rows side by side, as a registered table lies, read as one stretch: those below the hole
// are read, each row reaching into it is not, and the rows after it are read again.
TEST(MemoryProbe, RowsSideBySideAreMarkedOneByOne) {
  Pages pages;
  ASSERT_TRUE(pages.region.valid());
  const std::size_t page = Page();
  std::vector<MemoryRange> ranges;
  for (Address at = pages.Hole() - 96; at < pages.Hole() + 24; at += 24) ranges.push_back({at, 24});
  ranges.push_back({pages.Hole() + page, 8});  // the last page
  ranges.push_back({pages.Hole() + page + 8, 0});
  ranges.push_back({pages.Hole() + page + 8, 16});
  ranges.push_back({0, 4});  // never memory, between two rows side by side
  ranges.push_back({pages.Hole() + page + 24, 8});
  std::vector<char> bytes(ranges.size() * 24, '\0');
  host::ReadRanges(ranges, bytes.data());
  const bool readable[] = {true, true, true, true, false, true, true, true, false, true};
  ASSERT_EQ(ranges.size(), std::size(readable));
  std::size_t offset = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_EQ(ranges[i].ok, readable[i]) << "row " << i;
    if (ranges[i].ok) {
      EXPECT_EQ(std::memcmp(bytes.data() + offset, reinterpret_cast<const void*>(ranges[i].at),
                            ranges[i].size),
                0)
          << "row " << i;
    }
    offset += ranges[i].size;
  }
}

}  // namespace
