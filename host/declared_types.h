// The types a declaration may name, as the host knows them: one table that the declaration
// parser, the host's calls, korrin-host and its value reader all read.
#pragma once

#include <cstddef>
#include <string_view>

namespace host {

// The kinds of object the host makes; None for a value that crosses as it is.
enum class ObjectKind { None, String, MemoryBlock, FolderItem, Picture, Object, Instance };

// How a value of the type crosses between host and plug-in.
enum class Passing {
  Integer,  // a 32-bit integer
  Real,     // a double
  Byte,     // a boolean: one byte, 0 or 1
  Handle,   // an object's address, nil as 0
};

struct DeclaredType {
  std::string_view name;  // lower-cased, as the host compares it
  ObjectKind kind;
  std::size_t width;  // bytes it takes in instance data
  Passing passing;
};

inline constexpr DeclaredType kIntegerType{"integer", ObjectKind::None, 4, Passing::Integer};
inline constexpr DeclaredType kDoubleType{"double", ObjectKind::None, 8, Passing::Real};
inline constexpr DeclaredType kBooleanType{"boolean", ObjectKind::None, 1, Passing::Byte};
inline constexpr DeclaredType kStringType{"string", ObjectKind::String, sizeof(void*),
                                          Passing::Handle};
inline constexpr DeclaredType kMemoryBlockType{"memoryblock", ObjectKind::MemoryBlock,
                                               sizeof(void*), Passing::Handle};
inline constexpr DeclaredType kFolderItemType{"folderitem", ObjectKind::FolderItem, sizeof(void*),
                                              Passing::Handle};
inline constexpr DeclaredType kPictureType{"picture", ObjectKind::Picture, sizeof(void*),
                                           Passing::Handle};
inline constexpr DeclaredType kObjectType{"object", ObjectKind::Object, sizeof(void*),
                                          Passing::Handle};
// Any class the plug-in registered: its own name stands in a declaration, never this one.
inline constexpr DeclaredType kInstanceType{"(instance)", ObjectKind::Instance, sizeof(void*),
                                            Passing::Handle};

// The host's own types, in the order the manual lists them.
inline constexpr DeclaredType kDeclaredTypes[] = {
    kIntegerType,     kDoubleType,     kBooleanType, kStringType,
    kMemoryBlockType, kFolderItemType, kPictureType, kObjectType,
};

// The host's own type of that lower-cased name, or null (a class of the plug-in, or unknown).
constexpr const DeclaredType* FindDeclaredType(std::string_view lowerCased) {
  for (const DeclaredType& t : kDeclaredTypes)
    if (t.name == lowerCased) return &t;
  return nullptr;
}

// The host's own type whose objects are of that kind, or null (None, Instance).
constexpr const DeclaredType* TypeOfKind(ObjectKind kind) {
  if (kind == ObjectKind::None || kind == ObjectKind::Instance) return nullptr;
  for (const DeclaredType& t : kDeclaredTypes)
    if (t.kind == kind) return &t;
  return nullptr;
}

// "memory block", "folder item", ...: the kind in messages.
const char* KindName(ObjectKind kind);

}  // namespace host
