// The values that cross between the host and a registered function: handles of host objects,
// the dynamic calls' Value, and how each C++ type of a test marshals to the declared type it
// stands for (declared_types.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "declared_types.h"
#include "words.h"

namespace host {

// Handles of host objects, as they travel between host and plug-in; 0 is nil.
struct String {
  Address addr = 0;
  friend bool operator==(const String&, const String&) = default;
};
struct MemoryBlock {
  Address addr = 0;
  friend bool operator==(const MemoryBlock&, const MemoryBlock&) = default;
};
struct FolderItem {
  Address addr = 0;
  friend bool operator==(const FolderItem&, const FolderItem&) = default;
};
struct Picture {
  Address addr = 0;
  friend bool operator==(const Picture&, const Picture&) = default;
};
struct Object {  // any host object
  Address addr = 0;
  friend bool operator==(const Object&, const Object&) = default;
};
struct Instance {  // an instance of a class the plug-in registered
  Address addr = 0;
  friend bool operator==(const Instance&, const Instance&) = default;
};

// Argument and result values of the dynamic calls (for tools and fuzzers that only learn the
// types at run time). std::monostate is "no value".
using Value = std::variant<std::monostate, std::int32_t, double, bool, String, MemoryBlock,
                           FolderItem, Picture, Object, Instance>;

namespace detail {

// How a C++ type of the test crosses to a registered function, and which declared type it
// stands for.
template <class T>
struct Marshal {
  static constexpr bool kSupported = false;
};
template <>
struct Marshal<void> {
  static constexpr bool kSupported = true;
  static constexpr std::string_view kType = "";
  static constexpr ObjectKind kKind = ObjectKind::None;
};
// A value that crosses as it is.
template <class T, const DeclaredType& Type>
struct MarshalScalar {
  static constexpr bool kSupported = true;
  static constexpr std::string_view kType = Type.name;
  static constexpr ObjectKind kKind = ObjectKind::None;
  using Raw = T;
  static Raw ToRaw(T v) { return v; }
  static Address AddressOf(T) { return 0; }
};
template <>
struct Marshal<std::int32_t> : MarshalScalar<std::int32_t, kIntegerType> {};
template <>
struct Marshal<double> : MarshalScalar<double, kDoubleType> {};
template <>
struct Marshal<bool> : MarshalScalar<bool, kBooleanType> {};

// A handle that crosses as its object's address.
template <class H, const DeclaredType& Type>
struct MarshalHandle {
  static constexpr bool kSupported = true;
  static constexpr std::string_view kType = Type.name;
  static constexpr ObjectKind kKind = Type.kind;
  using Raw = void*;
  static Raw ToRaw(H h) { return reinterpret_cast<void*>(h.addr); }
  static Address AddressOf(H h) { return h.addr; }
};
template <>
struct Marshal<String> : MarshalHandle<String, kStringType> {};
template <>
struct Marshal<MemoryBlock> : MarshalHandle<MemoryBlock, kMemoryBlockType> {};
template <>
struct Marshal<FolderItem> : MarshalHandle<FolderItem, kFolderItemType> {};
template <>
struct Marshal<Picture> : MarshalHandle<Picture, kPictureType> {};
template <>
struct Marshal<Object> : MarshalHandle<Object, kObjectType> {};
template <>
struct Marshal<Instance> : MarshalHandle<Instance, kInstanceType> {};

template <class T>
inline constexpr bool kIsHandle = Marshal<T>::kSupported&& Marshal<T>::kKind != ObjectKind::None;

struct ArgSpec {
  std::string_view type;  // declared type it stands for
  ObjectKind kind = ObjectKind::None;
  Address handle = 0;
};

template <class T>
ArgSpec SpecOf(const T& v) {
  return ArgSpec{Marshal<T>::kType, Marshal<T>::kKind, Marshal<T>::AddressOf(v)};
}

// Turns a code address into a function pointer (words.h).
using ::host::FunctionAt;

}  // namespace detail

}  // namespace host
