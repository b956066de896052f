// A plug-in whose methods crash, each at a cause the host can name: a write past the end of a
// memory block it just made, a write into a borrowed string's text or its C string, a call of a
// service the resolver answered null for, a read through a null pointer. Bogus returns an address
// that is no string at all. For korrin-host's crash reports. Records are raw words, laid out as the
// host reads them (word i at byte i * word size).
#include <cstdint>
#include <cstring>

#include "plugin_side.h"

namespace {

using plugin_side::Method;
using plugin_side::Resolver;
using plugin_side::Service;
using NewBlock = void* (*)(std::int32_t);
using BlockPtr = void* (*)(void*);
using CString = const char* (*)(void*);
using Missing = std::int32_t (*)();

NewBlock newBlock = nullptr;
BlockPtr blockPtr = nullptr;
CString cstring = nullptr;
Missing missing = nullptr;  // a service this host doesn't offer: the resolver answers null

// The byte one past the end of a new 8-byte block.
void* Overrun() {
  void* block = newBlock(8);
  volatile char* bytes = static_cast<char*>(blockPtr(block));
  bytes[8] = 1;
  return block;
}

// The text of a borrowed string, written where the host keeps it: the string record's word 1
// holds its storage, whose text begins at the second byte.
void Scribble(void* s) {
  std::uintptr_t storage;
  std::memcpy(&storage, static_cast<char*>(s) + sizeof storage, sizeof storage);
  *reinterpret_cast<volatile char*>(storage + 1) = 'x';
}

// The C string the host gave for a borrowed string, written.
void ScribbleCopy(void* s) {
  volatile char* text = const_cast<char*>(cstring(s));
  text[0] = 'x';
}

std::int32_t CallMissing() { return missing(); }

std::int32_t ReadNull() {
  volatile std::int32_t* nowhere = nullptr;
  return *nowhere;
}

void* Bogus() { return reinterpret_cast<void*>(std::uintptr_t{0x10}); }

Method methods[] = {
    {reinterpret_cast<const void*>(&Overrun), 0, "Overrun as memoryblock"},
    {reinterpret_cast<const void*>(&Scribble), 0, "Scribble(s as string)"},
    {reinterpret_cast<const void*>(&ScribbleCopy), 0, "ScribbleCopy(s as string)"},
    {reinterpret_cast<const void*>(&CallMissing), 0, "CallMissing as integer"},
    {reinterpret_cast<const void*>(&ReadNull), 0, "ReadNull as integer"},
    {reinterpret_cast<const void*>(&Bogus), 0, "Bogus as string"},
};

}  // namespace

EXPORT void REALPluginMain(Resolver resolve) {
  newBlock = Service<NewBlock>(resolve, "newMemoryBlock");
  blockPtr = Service<BlockPtr>(resolve, "memoryBlockGetPtr");
  cstring = Service<CString>(resolve, "StringGetCString");
  missing = Service<Missing>(resolve, "KorrinNoSuchService");
  plugin_side::AnnounceAndRegister(resolve, methods);
}
