// A tiny plug-in written for the stand-in host's own tests: a few functions that use the host
// services the way a plug-in does (some of them deliberately wrong), a class with instance
// data, one that ignores its data offset, a folderitem extension, and registration records
// built as raw word arrays. The tests of each host module load it with host.Load(&fake::Main).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/standin_host.h"
#include "host/testing.h"

namespace fake {

using host::Address;

constexpr std::size_t kWord = sizeof(Address);

// The resolver the host handed to Main.
extern host::Resolver resolve;

// A service as the plug-in reaches it: asked of the resolver by name.
template <class F>
F Get(const char* name) {
  return host::detail::FunctionAt<F>(reinterpret_cast<Address>(resolve(name)));
}
template <class F>
Address Code(F f) {
  Address a;
  std::memcpy(&a, &f, sizeof a);
  return a;
}
inline Address Text(const char* s) { return reinterpret_cast<Address>(s); }
inline Address WordAt(const void* record, std::size_t i) {
  Address w;
  std::memcpy(&w, static_cast<const char*>(record) + i * kWord, kWord);
  return w;
}
inline void SetWordAt(void* record, std::size_t i, Address w) {
  std::memcpy(static_cast<char*>(record) + i * kWord, &w, kWord);
}
inline std::int32_t Low32(Address w) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(w));
}

using BuildString = void* (*)(const char*, std::int32_t);
using Handle1 = void* (*)(void*);
using Unlock1 = void (*)(void*);
using CString1 = const char* (*)(void*);
using Size1 = std::int32_t (*)(void*);
using NewBlock1 = void* (*)(std::int32_t);
using SetEncoding2 = void (*)(void*, std::int32_t);
using Register1 = void (*)(void*);
using Version1 = void (*)(std::int32_t);

// The string record as a plug-in reads it: storage address in word 1 (text from its second
// byte), length in word 3.
const unsigned char* TextOf(void* s);
std::int32_t LengthOf(void* s);

// The class Gauge: a 32-bit Count at the start of its data (read by the host from the data),
// a double Level 8 bytes in (read by a getter), both set by its constructor.
extern Address gaugeClass[18];
extern Address gaugeProperties[2][10];
void GaugeConstructor(void* instance);
double GaugeLevel(void* instance);

// The global methods, one row each, in the order Main registers them.
struct Row {
  Address function;
  const char* declaration;
};
std::vector<Row> GlobalRows();
extern std::vector<Address> globalMethods;  // the registered records: rows of 3 words

// The plug-in's entry: announces version 5, registers Gauge, Sloppy, the folderitem extension
// and the global methods, each through whatever the resolver gives.
void Main(host::Resolver r);

}  // namespace fake

namespace host {

// Whether any of `faults` contains `part`.
bool Mentions(const std::vector<std::string>& faults, const std::string& part);

// A fresh host with the little plug-in loaded.
class StandinHost : public BareHostTest {
 protected:
  void SetUp() override { host.Load(&fake::Main); }
};

}  // namespace host
