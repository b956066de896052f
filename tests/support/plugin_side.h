// What a small test plug-in needs of the interface, from the plug-in's side: the export of its
// entry point, the resolver, a service asked for by name as the function type it has, and a
// method record (raw words, laid out as the host reads them: word i at byte i * word size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#define EXPORT extern "C" __declspec(dllexport)
#else
#define EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace plugin_side {

using Resolver = void* (*)(const char*);
using RegisterVersion = void (*)(std::int32_t);
using RegisterMethod = void (*)(void*);

// The service `name` as the function type `F`; null when the resolver answers null.
template <class F>
F Service(Resolver resolve, const char* name) {
  void* entry = resolve(name);
  F f;
  std::memcpy(&f, &entry, sizeof f);
  return f;
}

struct Method {
  const void* function;
  std::uintptr_t unused;
  const char* declaration;
};

// Announces interface version 5 and registers each of `rows` as a global method; returns the
// registration service, for registrations the plug-in makes later.
template <std::size_t N>
RegisterMethod AnnounceAndRegister(Resolver resolve, Method (&rows)[N]) {
  Service<RegisterVersion>(resolve, "RegisterPluginVersion")(5);
  const RegisterMethod add = Service<RegisterMethod>(resolve, "PluginRegisterMethod");
  for (Method& m : rows) add(&m);
  return add;
}

}  // namespace plugin_side
