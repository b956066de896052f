// A plug-in whose records, names, lists and texts lie at addresses that are no readable memory
// (0x10 and the like), with a record in read-only memory and the version announced twice.
#include <cstdint>
#include <cstring>

#include "plugin_kit.h"

using namespace kit;

namespace {

// Addresses in the first page, which no process maps.
template <class T>
T* Nowhere(Word at) {
  return reinterpret_cast<T*>(at);
}

std::int32_t Answer() { return 42; }

// Hands the host bytes at an address that is no memory.
void* FromNowhere() {
  return Service<void* (*)(const char*, std::int32_t)>("REALBuildString")(Nowhere<const char>(0x10),
                                                                          4);
}

#undef CODE
#define CODE(f) reinterpret_cast<Word>(&f)  // rows of raw words here

// Method rows: function, -, declaration.
Word answerRow[3] = {CODE(Answer), 0, reinterpret_cast<Word>("Answer as integer")};
Word nowhereRow[3] = {CODE(FromNowhere), 0, reinterpret_cast<Word>("FromNowhere as string")};
Word unreadableDeclaration[3] = {CODE(Answer), 0, 0x10};

// Property rows: -, name, type, -, getter (-1: the host reads the data), -, offset, ...
Word properties[2][10] = {
    {0, 0x10, reinterpret_cast<Word>("Integer"), 0, ~Word{0}, 0, 0, 0, 0, 0},
    {0, reinterpret_cast<Word>("Size"), 0x30, 0, ~Word{0}, 0, 0, 0, 0, 0},
};

// Class records: version, name, -, data size, data offset, constructor, -, properties, count,
// methods, count, ...
Word nameless[18] = {5, 0x10};
Word lists[18] = {5, reinterpret_cast<Word>("Lists"), 0, 8, 0, 0, 0, 0x10, 2, 0x20, 1};
Word propped[18] = {5, reinterpret_cast<Word>("Propped"), 0, 8, 0, 0, 0, 0 /* properties */, 2};
// Read-only: the host can't write the data offset into it.
const Word kFrozen[18] = {5, 0, 0, 4};

}  // namespace

EXPORT void REALPluginMain(Resolver resolver) {
  kit::resolve = resolver;
  propped[7] = reinterpret_cast<Word>(properties);
  const auto version = Service<void (*)(std::int32_t)>("RegisterPluginVersion");
  version(4);
  version(5);
  resolve(Nowhere<const char>(0x10));  // a name that is no memory
  const auto registerClass = Service<Register>("PluginRegisterClass");
  const auto registerMethod = Service<Register>("PluginRegisterMethod");
  registerClass(Nowhere<void>(0x10));
  registerClass(nameless);
  registerClass(lists);
  registerClass(propped);
  registerClass(const_cast<Word*>(kFrozen));
  registerMethod(answerRow);
  registerMethod(unreadableDeclaration);
  registerMethod(Nowhere<void>(0x20));
  registerMethod(nowhereRow);
}
