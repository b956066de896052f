#include "guarded_memory.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace host::detail {

std::size_t PageSize() {
#ifdef _WIN32
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

namespace {

void* MapPages(std::size_t bytes) {
#ifdef _WIN32
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
#endif
}

void UnmapPages(void* base, std::size_t bytes) {
#ifdef _WIN32
  (void)bytes;
  VirtualFree(base, 0, MEM_RELEASE);
#else
  munmap(base, bytes);
#endif
}

enum class Access { None, Read };

bool Protect(void* base, std::size_t bytes, Access access) {
  if (bytes == 0) return true;
#ifdef _WIN32
  DWORD old = 0;
  return VirtualProtect(base, bytes, access == Access::None ? PAGE_NOACCESS : PAGE_READONLY,
                        &old) != 0;
#else
  return mprotect(base, bytes, access == Access::None ? PROT_NONE : PROT_READ) == 0;
#endif
}

}  // namespace

GuardedRegion GuardedRegion::Allocate(std::size_t size) {
  const std::size_t page = PageSize();
  if (size > (static_cast<std::size_t>(-1) / 2)) return {};
  const std::size_t accessible = (size + page - 1) / page * page;
  const std::size_t mapped = accessible + page;
  void* base = MapPages(mapped);
  if (!base) return {};
  auto* bytes = static_cast<std::byte*>(base);
  if (!Protect(bytes + accessible, page, Access::None)) {
    UnmapPages(base, mapped);
    return {};
  }
  GuardedRegion region;
  region.base_ = base;
  region.mapped_ = mapped;
  region.data_ = bytes + accessible - size;
  region.size_ = size;
  return region;
}

GuardedRegion::GuardedRegion(GuardedRegion&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      mapped_(std::exchange(other.mapped_, 0)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

GuardedRegion& GuardedRegion::operator=(GuardedRegion&& other) noexcept {
  if (this != &other) {
    Release();
    base_ = std::exchange(other.base_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

GuardedRegion::~GuardedRegion() { Release(); }

void GuardedRegion::MakeReadOnly() {
  if (base_) Protect(base_, mapped_ - PageSize(), Access::Read);
}

void GuardedRegion::MakeInaccessible() {
  if (base_) Protect(base_, mapped_, Access::None);
}

void GuardedRegion::Release() {
  if (base_) UnmapPages(base_, mapped_);
  base_ = nullptr;
  mapped_ = 0;
  data_ = nullptr;
  size_ = 0;
}

}  // namespace host::detail
