// Page-backed storage whose last byte sits flush against an inaccessible guard page, so that a
// read or write one byte past the end faults at once instead of passing silently.
#pragma once

#include <cstddef>

namespace host::detail {

class GuardedRegion {
 public:
  GuardedRegion() = default;
  // `size` zeroed, writable bytes ending at the guard page; size 0 gives a data pointer at the
  // guard page itself. Returns an empty region (valid() false) when the system refuses.
  static GuardedRegion Allocate(std::size_t size);

  GuardedRegion(GuardedRegion&& other) noexcept;
  GuardedRegion& operator=(GuardedRegion&& other) noexcept;
  GuardedRegion(const GuardedRegion&) = delete;
  GuardedRegion& operator=(const GuardedRegion&) = delete;
  ~GuardedRegion();

  bool valid() const { return base_ != nullptr; }
  std::byte* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t footprint() const { return mapped_; }

  void MakeReadOnly();
  void MakeInaccessible();  // the whole region, as for freed storage
  void Release();

 private:
  void* base_ = nullptr;
  std::size_t mapped_ = 0;
  std::byte* data_ = nullptr;
  std::size_t size_ = 0;
};

std::size_t PageSize();

}  // namespace host::detail
