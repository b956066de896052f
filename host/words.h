// Machine words, the unit of every record a plug-in hands the host and of every object record
// the host lays out: word i sits at byte i * kWordSize. A 32-bit field is the low 32 bits of its
// word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace host {

using Address = std::uintptr_t;

inline constexpr std::size_t kWordSize = sizeof(Address);

inline Address ReadWord(Address base, std::size_t i) {
  Address w;
  std::memcpy(&w, reinterpret_cast<const void*>(base + i * kWordSize), kWordSize);
  return w;
}
inline void WriteWord(Address base, std::size_t i, Address value) {
  std::memcpy(reinterpret_cast<void*>(base + i * kWordSize), &value, kWordSize);
}
inline std::vector<Address> ReadWords(Address base, std::size_t count) {
  std::vector<Address> words(count);
  for (std::size_t i = 0; i < count; ++i) words[i] = ReadWord(base, i);
  return words;
}
inline std::int32_t Low32(Address w) {
  const std::uint32_t low = w & 0xFFFFFFFFu;
  return static_cast<std::int32_t>(low);
}
inline Address WordOf(std::int32_t v) { return static_cast<Address>(std::intptr_t{v}); }
inline Address AddressOf(const void* p) { return reinterpret_cast<Address>(p); }
// `value` as a To, for two types that are one type on some platforms and not on others
// (std::size_t and std::uint64_t, say), where a plain cast would be a useless one there.
template <class To, class From>
constexpr To WidthCast(From value) {
  return static_cast<To>(value);
}
// A 32-bit integer as a raw 64-bit value (the log's arguments, a dynamic call's frame):
// sign-extended, so static_cast<std::int32_t> gives it back.
inline std::uint64_t RawInt(std::int32_t v) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
}

// A code address as a word and back, without a cast between object and function pointers.
template <class F>
Address CodeAddress(F f) {
  static_assert(sizeof(F) == sizeof(Address));
  Address a;
  std::memcpy(&a, &f, sizeof a);
  return a;
}
template <class F>
F FunctionAt(Address address) {
  static_assert(sizeof(F) == sizeof(Address));
  F f;
  std::memcpy(&f, &address, sizeof f);
  return f;
}

}  // namespace host
