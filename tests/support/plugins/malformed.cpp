// A plug-in that breaks the registration rules on purpose: a wrong version, broken records of
// every kind, a few methods that work and a few that mishandle the host's objects or crash.
#include <cstdint>
#include <cstring>

#include "plugin_kit.h"

using namespace kit;

namespace {

// --- methods that keep the rules -----------------------------------------------------------------

std::int32_t Answer() { return 42; }
std::int32_t Twice(std::int32_t a) { return 2 * a; }
void* TwiceText(std::int32_t) { return nullptr; }
void* Echo(void* s) { return Copy(s); }
double Same(double x) { return x; }
bool Not(bool b) { return !b; }

// Writes into the block it is given: the caller sees the change.
void Fill(void* m, std::int32_t byte) {
  if (!m) return;
  auto* bytes = static_cast<unsigned char*>(Service<BlockPtr>("memoryBlockGetPtr")(m));
  const std::int32_t size = Service<BlockSize>("memoryBlockGetSize")(m);
  for (std::int32_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(byte);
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
  kit::resolve = resolver;
  Service<void (*)(std::int32_t)>("RegisterPluginVersion")(4);
  resolve("KorrinFutureService");  // not offered by every host: the binding stays nil
  resolve(nullptr);                // no name at all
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
