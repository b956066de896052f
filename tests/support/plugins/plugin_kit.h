// What the test plug-ins of korrin-host share, beyond plugin_side.h: the host's resolver kept,
// the class and property records as raw words (word i at byte i * word size), the string
// record's fields as the host lays them out, and a few methods that keep the rules.
#pragma once

#include <cstdint>
#include <cstring>

#include "../plugin_side.h"  // EXPORT, Service, Method

namespace kit {

using Word = std::uintptr_t;
using plugin_side::Method;
using plugin_side::Resolver;

// The host's resolver, kept by REALPluginMain.
inline Resolver resolve = nullptr;

// A service the host gives, as the function type `F`.
template <class F>
F Service(const char* name) {
  return plugin_side::Service<F>(resolve, name);
}

struct Property {
  Word unused0;
  const char* name;
  const char* type;
  Word unused3;
  Word getter;  // ~0: the host reads the data at `parameter`
  Word unused5;
  Word parameter;
  Word unused7[3];
};

struct Class {
  Word version;
  const char* name;
  Word unused2;
  Word dataSize;
  Word dataOffset;  // written by the host
  const void* constructor;
  Word unused6;
  const Property* properties;
  Word propertyCount;
  const Method* methods;
  Word methodCount;
  Word unused11[7];
};

constexpr Word kDirect = ~Word{0};

// A function's address as a record word, laid down at compile time.
#define CODE(f) reinterpret_cast<const void*>(&f)

// The string record: storage address in word 1 (text from its second byte), length in word 3.
inline const char* TextOf(void* s) {
  Word storage;
  std::memcpy(&storage, static_cast<char*>(s) + sizeof(Word), sizeof storage);
  return reinterpret_cast<const char*>(storage + 1);
}
inline std::int32_t LengthOf(void* s) {
  Word length;
  std::memcpy(&length, static_cast<char*>(s) + 3 * sizeof(Word), sizeof length);
  return static_cast<std::int32_t>(length);
}

using BuildString = void* (*)(const char*, std::int32_t);
using Unlock = void (*)(void*);
using PathOf = void* (*)(void*);
using CString = const char* (*)(void*);
using NewBlock = void* (*)(std::int32_t);
using BlockPtr = void* (*)(void*);
using BlockSize = std::int32_t (*)(void*);
using GetEncoding = std::int32_t (*)(void*);
using SetEncoding = void (*)(void*, std::int32_t);
using Register = void (*)(void*);

// A new string with the text and encoding of `s` (nil for nil).
inline void* Copy(void* s) {
  if (!s) return nullptr;
  void* out = Service<BuildString>("REALBuildString")(TextOf(s), LengthOf(s));
  if (out)
    Service<SetEncoding>("REALSetStringEncoding")(out,
                                                  Service<GetEncoding>("REALGetStringEncoding")(s));
  return out;
}

// Methods that keep the rules, which several test plug-ins register.

// A new block holding the bytes of `m` in reverse order.
inline void* Reverse(void* m) {
  if (!m) return nullptr;
  const std::int32_t size = Service<BlockSize>("memoryBlockGetSize")(m);
  void* out = Service<NewBlock>("newMemoryBlock")(size);
  if (!out) return nullptr;
  const auto* from = static_cast<const unsigned char*>(Service<BlockPtr>("memoryBlockGetPtr")(m));
  auto* to = static_cast<unsigned char*>(Service<BlockPtr>("memoryBlockGetPtr")(out));
  for (std::int32_t i = 0; i < size; ++i) to[i] = from[size - 1 - i];
  return out;
}

// The length of the folder item's path, -1 for nil or no path; the path is released.
inline std::int32_t PathLength(void* item) {
  if (!item) return -1;
  void* path = Service<PathOf>("REALpathFromFolderItem")(item);
  if (!path) return -1;
  const char* text = Service<CString>("StringGetCString")(path);
  const std::int32_t n = text ? static_cast<std::int32_t>(std::strlen(text)) : -1;
  Service<Unlock>("REALUnlockString")(path);
  return n;
}

// Announces version 5 and registers every row of `methods` as a global method.
template <std::size_t N>
void RegisterAll(Resolver resolver, const Method (&methods)[N]) {
  resolve = resolver;
  Service<void (*)(std::int32_t)>("RegisterPluginVersion")(5);  // once, whatever came before
  const auto registerMethod = Service<Register>("PluginRegisterMethod");
  for (const Method& m : methods) registerMethod(const_cast<Method*>(&m));
}

}  // namespace kit
