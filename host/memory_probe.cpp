#include "memory_probe.h"

#include <cstring>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace host {
namespace {

// A null address or a range that wraps around the address space: never memory.
bool Impossible(Address at, std::size_t size) { return size != 0 && (at == 0 || at + size < at); }

#if defined(_WIN32)

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kWritable =
    PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// Every page of the range committed, with one of the protections in `wanted` and no guard.
bool Protected(Address at, std::size_t size, DWORD wanted) {
  if (size == 0) return true;
  if (Impossible(at, size)) return false;
  const Address end = at + size;
  for (Address p = at; p < end;) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<const void*>(p), &info, sizeof info) == 0) return false;
    if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)) != 0 ||
        (info.Protect & wanted) == 0)
      return false;
    const Address regionEnd = AddressOf(info.BaseAddress) + info.RegionSize;
    if (regionEnd <= p) return false;
    p = regionEnd;
  }
  return true;
}

#else

// The stretches of one request to the kernel (which takes up to 1024), few enough that the
// request's lists sit on the stack.
constexpr std::size_t kBatch = 256;

enum class Way { Read, Write };

// The kernel moves the ranges' bytes between this process's memory and `local` (their sizes
// back to back), a read or a write that faults nowhere, and each range it moved whole is marked
// ok; one it stopped at is not, and the ranges after it go in the next request. Ranges that
// follow each other in memory go as one stretch (the kernel's work is by the stretch); when
// such a stretch stops, its ranges go again one by one. A kernel that refuses the call itself
// (an old one, or a sandbox) leaves the question open: the ranges are then taken as they come,
// as a host without the check would take them.
void Transfer(std::span<MemoryRange> ranges, char* local, Way way) {
  const pid_t self = getpid();
  std::size_t next = 0, offset = 0;  // the first range not yet marked, and its bytes in `local`
  std::size_t alone = 0;             // ranges before this one go one by one
  while (next < ranges.size()) {
    struct Stretch {
      std::size_t first, last, start;  // ranges first..last, from `start` in `local`
    };
    iovec here[kBatch], there[kBatch];
    Stretch stretches[kBatch];
    std::size_t count = 0;
    for (; next < ranges.size(); ++next) {
      MemoryRange& r = ranges[next];
      r.ok = !Impossible(r.at, r.size);
      if (r.ok && r.size != 0) {
        const bool joins =
            count != 0 && next >= alone &&
            AddressOf(there[count - 1].iov_base) + there[count - 1].iov_len == r.at &&
            static_cast<char*>(here[count - 1].iov_base) + here[count - 1].iov_len ==
                local + offset;
        if (joins) {
          here[count - 1].iov_len += r.size;
          there[count - 1].iov_len += r.size;
          stretches[count - 1].last = next;
        } else {
          if (count == kBatch) break;
          here[count] = {local + offset, r.size};
          there[count] = {reinterpret_cast<void*>(r.at), r.size};
          stretches[count] = {next, next, offset};
          ++count;
        }
      }
      offset += r.size;
    }
    if (count == 0) return;
    ssize_t moved = way == Way::Read ? process_vm_readv(self, here, count, there, count, 0)
                                     : process_vm_writev(self, here, count, there, count, 0);
    if (moved < 0 && (errno == ENOSYS || errno == EPERM)) {
      for (std::size_t k = 0; k < count; ++k)
        if (way == Way::Read) std::memcpy(here[k].iov_base, there[k].iov_base, here[k].iov_len);
      continue;
    }
    std::size_t whole = moved < 0 ? 0 : static_cast<std::size_t>(moved);
    for (std::size_t k = 0; k < count; ++k) {
      if (whole >= here[k].iov_len) {
        whole -= here[k].iov_len;
        continue;
      }
      // The request stopped in this stretch: a range of its own is marked, the ranges of a
      // longer stretch go again one by one.
      const Stretch& stopped = stretches[k];
      if (stopped.first == stopped.last) {
        ranges[stopped.first].ok = false;
        next = stopped.first + 1;
        offset = stopped.start + here[k].iov_len;
      } else {
        next = stopped.first;
        offset = stopped.start;
        alone = stopped.last + 1;
      }
      break;
    }
  }
}

// Whether every page that the `size` bytes at `at` touch can be read (and, for a write, have
// its byte written back unchanged): access is granted page by page, so one byte a page tells.
bool PagesAllow(Address at, std::size_t size, Way way) {
  if (size == 0) return true;
  if (Impossible(at, size)) return false;
  static const Address page = static_cast<Address>(sysconf(_SC_PAGESIZE));
  const Address last = at + size - 1;
  MemoryRange samples[kBatch];
  char bytes[kBatch];
  for (Address p = at;;) {
    std::size_t count = 0;
    bool more = true;
    while (more && count < kBatch) {
      samples[count++] = {p, 1};
      const Address following = p - p % page + page;
      more = following > p && following <= last;
      p = following;
    }
    const std::span<MemoryRange> batch(samples, count);
    Transfer(batch, bytes, Way::Read);
    if (way == Way::Write) {
      for (const MemoryRange& s : batch)
        if (!s.ok) return false;
      Transfer(batch, bytes, Way::Write);
    }
    for (const MemoryRange& s : batch)
      if (!s.ok) return false;
    if (!more) return true;
  }
}

#endif

// The `size` bytes at `at`, when they can be read: the memory itself on Windows, the kernel's
// copy in `scratch` elsewhere (the probe is the read); null when they can't.
const char* ReadableBytes(Address at, std::size_t size, char* scratch) {
#if defined(_WIN32)
  (void)scratch;
  return Protected(at, size, kReadable) ? reinterpret_cast<const char*>(at) : nullptr;
#else
  MemoryRange range{at, size};
  Transfer({&range, 1}, scratch, Way::Read);
  return range.ok ? scratch : nullptr;
#endif
}

}  // namespace

#if defined(_WIN32)
bool IsReadable(Address at, std::size_t size) { return Protected(at, size, kReadable); }
bool IsWritable(Address at, std::size_t size) { return Protected(at, size, kWritable); }

void ReadRanges(std::span<MemoryRange> ranges, char* into) {
  for (MemoryRange& r : ranges) {
    r.ok = Protected(r.at, r.size, kReadable);
    if (r.ok && r.size != 0) std::memcpy(into, reinterpret_cast<const void*>(r.at), r.size);
    into += r.size;
  }
}

void MarkWritable(std::span<MemoryRange> ranges) {
  for (MemoryRange& r : ranges) r.ok = Protected(r.at, r.size, kWritable);
}
#else
bool IsReadable(Address at, std::size_t size) { return PagesAllow(at, size, Way::Read); }
bool IsWritable(Address at, std::size_t size) { return PagesAllow(at, size, Way::Write); }

void ReadRanges(std::span<MemoryRange> ranges, char* into) { Transfer(ranges, into, Way::Read); }

// Writable: the bytes just read go back unchanged, through the same checked path; only the
// ranges that could be read are written.
void MarkWritable(std::span<MemoryRange> ranges) {
  std::vector<MemoryRange> pass;
  std::vector<std::size_t> which;
  std::size_t total = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    ranges[i].ok = false;
    if (Impossible(ranges[i].at, ranges[i].size)) continue;
    pass.push_back(ranges[i]);
    which.push_back(i);
    total += ranges[i].size;
  }
  std::vector<char> bytes(total);
  Transfer(pass, bytes.data(), Way::Read);
  std::size_t kept = 0, from = 0, to = 0;
  for (std::size_t k = 0; k < pass.size(); ++k) {
    const std::size_t size = pass[k].size;
    if (pass[k].ok) {
      std::memmove(bytes.data() + to, bytes.data() + from, size);
      pass[kept] = pass[k];
      which[kept++] = which[k];
      to += size;
    }
    from += size;
  }
  pass.resize(kept);
  Transfer(pass, bytes.data(), Way::Write);
  for (std::size_t k = 0; k < kept; ++k) ranges[which[k]].ok = pass[k].ok;
}
#endif

std::optional<std::string> ReadText(Address at, std::size_t max, bool* unreadable) {
  if (at == 0) return std::nullopt;
  // Page by page, so that a text ending just before unreadable memory is read whole.
  constexpr std::size_t kPage = 4096;
  std::string text;
  for (Address p = at;;) {
    const std::size_t span = kPage - p % kPage;
    char scratch[kPage];
    const char* bytes = ReadableBytes(p, span, scratch);
    if (!bytes) {
      if (unreadable) *unreadable = true;
      return std::nullopt;
    }
    for (std::size_t i = 0; i < span; ++i) {
      if (bytes[i] == '\0') return text;
      if (text.size() == max) return std::nullopt;
      text += bytes[i];
    }
    p += span;
  }
}

}  // namespace host
