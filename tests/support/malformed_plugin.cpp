// A plug-in that breaks the rules on purpose, for the tests of korrin-host. Built once per
// macro (tests/CMakeLists.txt):
//   KORRIN_MALFORMED   a wrong version, broken records of every kind, a few methods that work
//                      and a few that mishandle the host's objects or crash;
//   KORRIN_UNREADABLE  records, names, lists and texts at addresses that are no readable memory
//                      (0x10 and the like), a record in read-only memory, the version twice;
//   KORRIN_SILENT      REALPluginMain does nothing at all;
//   KORRIN_ENTRYLESS   a library without REALPluginMain;
//   KORRIN_FAILING     (Windows) a DLL whose DllMain refuses to load;
//   KORRIN_NEEDY       (Windows) a plug-in that imports from the KORRIN_DEPENDENCY build;
//   KORRIN_DEPENDENCY  (Windows) the DLL it imports from, which the build puts where the
//                      loader doesn't look.
// Records are raw words, laid out as the host reads them (word i at byte i * word size).
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#define EXPORT extern "C" __declspec(dllexport)
#else
#define EXPORT extern "C" __attribute__((visibility("default")))
#endif

#if defined(KORRIN_MALFORMED) || defined(KORRIN_UNREADABLE)
namespace {

using Word = std::uintptr_t;
using Resolver = void* (*)(const char*);

// The host's resolver, and a service it gives, as the function type `F`.
Resolver resolve = nullptr;

template <class F>
F Service(const char* name) {
  void* entry = resolve(name);
  F f;
  std::memcpy(&f, &entry, sizeof f);
  return f;
}

}  // namespace
#endif

#if defined(KORRIN_MALFORMED)
namespace {

struct Method {
  const void* function;
  Word unused;
  const char* declaration;
};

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
const char* TextOf(void* s) {
  Word storage;
  std::memcpy(&storage, static_cast<char*>(s) + sizeof(Word), sizeof storage);
  return reinterpret_cast<const char*>(storage + 1);
}
std::int32_t LengthOf(void* s) {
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

void* Copy(void* s) {
  if (!s) return nullptr;
  void* out = Service<BuildString>("REALBuildString")(TextOf(s), LengthOf(s));
  if (out)
    Service<SetEncoding>("REALSetStringEncoding")(out,
                                                  Service<GetEncoding>("REALGetStringEncoding")(s));
  return out;
}

// --- methods that keep the rules -----------------------------------------------------------------

std::int32_t Answer() { return 42; }
std::int32_t Twice(std::int32_t a) { return 2 * a; }
void* TwiceText(std::int32_t) { return nullptr; }
void* Echo(void* s) { return Copy(s); }
double Same(double x) { return x; }
bool Not(bool b) { return !b; }

// A new block holding the bytes of `m` in reverse order.
void* Reverse(void* m) {
  if (!m) return nullptr;
  const std::int32_t size = Service<BlockSize>("memoryBlockGetSize")(m);
  void* out = Service<NewBlock>("newMemoryBlock")(size);
  if (!out) return nullptr;
  const auto* from = static_cast<const unsigned char*>(Service<BlockPtr>("memoryBlockGetPtr")(m));
  auto* to = static_cast<unsigned char*>(Service<BlockPtr>("memoryBlockGetPtr")(out));
  for (std::int32_t i = 0; i < size; ++i) to[i] = from[size - 1 - i];
  return out;
}

// Writes into the block it is given: the caller sees the change.
void Fill(void* m, std::int32_t byte) {
  if (!m) return;
  auto* bytes = static_cast<unsigned char*>(Service<BlockPtr>("memoryBlockGetPtr")(m));
  const std::int32_t size = Service<BlockSize>("memoryBlockGetSize")(m);
  for (std::int32_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(byte);
}

std::int32_t PathLength(void* item) {
  if (!item) return -1;
  void* path = Service<PathOf>("REALpathFromFolderItem")(item);
  if (!path) return -1;
  const char* text = Service<CString>("StringGetCString")(path);
  const std::int32_t n = text ? static_cast<std::int32_t>(std::strlen(text)) : -1;
  Service<Unlock>("REALUnlockString")(path);
  return n;
}

std::int32_t Refs(void* object) {
  if (!object) return 0;
  std::int32_t count;
  std::memcpy(&count, object, sizeof count);
  return count;
}

// --- methods that break them ---------------------------------------------------------------------

void* Leak(void* s) {
  Copy(s);  // made and dropped
  return Copy(s);
}
void* Steal(void* s) { return s; }  // hands back the caller's own object
std::uint8_t Maybe() { return 2; }  // a boolean byte other than 0 or 1
void Release(void* s) { Service<Unlock>("REALUnlockString")(s); }  // releases a borrowed string
std::int32_t Crash() {
  volatile std::int32_t* volatile nowhere = nullptr;  // not known to be null: no warning
  return *nowhere;
}

// --- the class -----------------------------------------------------------------------------------

void GadgetConstructor(void* instance);

const Property kGadgetProperties[] = {
    {0, "Count", "Integer", 0, kDirect, 0, 0, {}},
    {0, "Weight", "Double", 0, kDirect, 0, 4, {}},   // 8 bytes at 4 of 8: past the end
    {0, "Price", "Currency", 0, kDirect, 0, 0, {}},  // no such type
    {0, "Label", "String", 0, 0, 0, 0, {}},          // neither -1 nor a getter
    {0, "COUNT", "Integer", 0, kDirect, 0, 0, {}},   // the same name again
};

Class gadgetClass = {5, "Gadget",          0, 8,       0, CODE(GadgetConstructor),
                     0, kGadgetProperties, 5, nullptr, 0, {}};
Class gadgetAgain = {5, "GADGET", 0, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, {}};
Class nameless = {4, nullptr, 0, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, {}};

void GadgetConstructor(void* instance) {
  resolve("REALGetStringEncoding");  // a binding made on first use, as a constructor may
  const std::int32_t count = 7;
  std::memcpy(static_cast<char*>(instance) + gadgetClass.dataOffset, &count, sizeof count);
}

const Method kItemMethods[] = {
    {CODE(PathLength), 0, "PathLength as integer"},
    {CODE(Answer), 0, "Answer as Integer"},
};
Class itemExtension = {5, "folderitem", 0, 16, 0, nullptr, 0, nullptr, 0, kItemMethods, 2, {}};

const Method kObjectMethods[] = {{CODE(Refs), 0, "Refs as integer"}};
Class objectExtension = {5, "object", 0, 0, 0, nullptr, 0, nullptr, 0, kObjectMethods, 1, {}};
Class pictureExtension = {5, "picture", 0, 0,       0, nullptr,
                          0, nullptr,   0, nullptr, 3, {}};  // no list

const Method kGlobalMethods[] = {
    {CODE(Answer), 0, "Answer as integer"},
    {nullptr, 0, "Missing(x as integer) as integer"},
    {CODE(Answer), 0, nullptr},
    {CODE(Answer), 0, "Broken(x as integer"},
    {CODE(Twice), 0, "Weigh(x as ounce) as integer"},
    {CODE(Twice), 0, "Twice(a as integer) as integer"},
    {CODE(TwiceText), 0, "twice(b as Integer) as string"},
    {CODE(Echo), 0, "Echo(s as string) as string"},
    {CODE(Same), 0, "Same(x as double) as double"},
    {CODE(Not), 0, "Not(b as boolean) as boolean"},
    {CODE(Reverse), 0, "Reverse(m as memoryblock) as memoryblock"},
    {CODE(Fill), 0, "Fill(m as memoryblock, byte as integer)"},
    {CODE(Leak), 0, "Leak(s as string) as string"},
    {CODE(Steal), 0, "Steal(s as string) as string"},
    {CODE(Maybe), 0, "Maybe as boolean"},
    {CODE(Release), 0, "Release(s as string)"},
    {CODE(Crash), 0, "Crash as integer"},
};

}  // namespace

EXPORT void REALPluginMain(Resolver resolver) {
  resolve = resolver;
  Service<void (*)(std::int32_t)>("RegisterPluginVersion")(4);
  resolve("KorrinFutureService");  // not offered by every host: the binding stays nil
  resolve(nullptr);                // no name at all
  using Register = void (*)(void*);
  const auto registerClass = Service<Register>("PluginRegisterClass");
  const auto registerExtension = Service<Register>("PluginRegisterClassExtension");
  const auto registerMethod = Service<Register>("PluginRegisterMethod");
  registerClass(&gadgetAgain);
  registerClass(&gadgetClass);
  registerClass(&nameless);
  registerExtension(&itemExtension);
  registerExtension(&objectExtension);
  registerExtension(&pictureExtension);
  for (const Method& m : kGlobalMethods) registerMethod(const_cast<Method*>(&m));
}

#elif defined(KORRIN_UNREADABLE)
namespace {

using Register = void (*)(void*);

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

#define CODE(f) reinterpret_cast<Word>(&f)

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
  resolve = resolver;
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

#elif defined(KORRIN_SILENT)
EXPORT void REALPluginMain(void* (*)(const char*)) {}

#elif defined(KORRIN_FAILING)
#include <windows.h>
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
}
EXPORT void REALPluginMain(void* (*)(const char*)) {}

#elif defined(KORRIN_DEPENDENCY)
EXPORT int KorrinDependency() { return 1; }

#elif defined(KORRIN_NEEDY)
extern "C" __declspec(dllimport) int KorrinDependency();
EXPORT void REALPluginMain(void* (*)(const char*)) { KorrinDependency(); }

#else
EXPORT int NotAPlugin() { return 0; }
#endif
