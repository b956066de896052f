#include "memory_probe.h"

#include <algorithm>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace host {
namespace {

#if defined(_WIN32)

constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                            PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
constexpr DWORD kWritable =
    PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// Every page of the range committed, with one of the protections in `wanted` and no guard.
bool Protected(Address at, std::size_t size, DWORD wanted) {
  if (size == 0) return true;
  if (at == 0 || at + size < at) return false;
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

// The kernel copies the range, or says it can't: a read that faults nowhere. A kernel that
// refuses the call itself (an old one, or a sandbox) leaves the question open: the range is
// then taken as it comes, as a host without the check would take it.
bool Copied(Address at, std::size_t size, bool write, char* into = nullptr) {
  if (size == 0) return true;
  if (at == 0 || at + size < at) return false;
  char buffer[4096];
  for (std::size_t done = 0; done < size;) {
    const std::size_t n = std::min(sizeof buffer, size - done);
    iovec local = {into ? into + done : buffer, n};
    iovec remote = {reinterpret_cast<void*>(at + done), n};
    ssize_t got = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    // Writable: the bytes just read go back unchanged, through the same checked path.
    if (got == static_cast<ssize_t>(n) && write)
      got = process_vm_writev(getpid(), &local, 1, &remote, 1, 0);
    if (got < 0 && (errno == ENOSYS || errno == EPERM)) {
      if (into) std::memcpy(into + done, reinterpret_cast<const void*>(at + done), size - done);
      return true;
    }
    if (got != static_cast<ssize_t>(n)) return false;
    done += n;
  }
  return true;
}

#endif

// The `size` bytes at `at`, when they can be read: the memory itself on Windows, the kernel's
// copy in `scratch` elsewhere (the probe is the read); null when they can't.
const char* ReadableBytes(Address at, std::size_t size, char* scratch) {
#if defined(_WIN32)
  (void)scratch;
  return Protected(at, size, kReadable) ? reinterpret_cast<const char*>(at) : nullptr;
#else
  return Copied(at, size, false, scratch) ? scratch : nullptr;
#endif
}

}  // namespace

#if defined(_WIN32)
bool IsReadable(Address at, std::size_t size) { return Protected(at, size, kReadable); }
bool IsWritable(Address at, std::size_t size) { return Protected(at, size, kWritable); }
#else
bool IsReadable(Address at, std::size_t size) { return Copied(at, size, false); }
bool IsWritable(Address at, std::size_t size) { return Copied(at, size, true); }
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
