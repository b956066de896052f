// A plug-in that keeps every rule, with a method of every type, a class and an extension:
// check --run must find nothing in it.
#include <cstdint>
#include <cstring>

#include "plugin_kit.h"

using namespace kit;

namespace {

std::int32_t Add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
double Half(double x) { return x / 2; }
bool Not(bool b) { return !b; }
void* Echo(void* s) { return Copy(s); }
std::int32_t Length(void* s) { return s ? LengthOf(s) : 0; }

bool IsNil(void* object) { return object == nullptr; }
void* Nothing(void*) { return nullptr; }  // a picture result may be nil

// --- the class: a counter whose data is one integer ---

Class counterClass;  // below: the constructor writes through its data offset

void CounterConstructor(void* instance) {
  const std::int32_t start = 7;
  std::memcpy(static_cast<char*>(instance) + counterClass.dataOffset, &start, sizeof start);
}
double Scale(void*) { return 2.5; }
std::int32_t Bump(void* instance) {
  std::int32_t count;
  std::memcpy(&count, static_cast<char*>(instance) + counterClass.dataOffset, sizeof count);
  return count + 1;
}

const Property kCounterProperties[] = {
    {0, "Count", "Integer", 0, kDirect, 0, 0, {}},
    {0, "Scale", "Double", 0, reinterpret_cast<Word>(&Scale), 0, 0, {}},
};
const Method kCounterMethods[] = {{CODE(Bump), 0, "Bump as integer"}};

const Method kItemMethods[] = {{CODE(PathLength), 0, "PathLength as integer"}};
Class itemExtension = {5, "folderitem", 0, 0, 0, nullptr, 0, nullptr, 0, kItemMethods, 1, {}};

const Method kMethods[] = {
    {CODE(Add), 0, "Add(a as integer, b as integer) as integer"},
    {CODE(Half), 0, "Half(x as double) as double"},
    {CODE(Not), 0, "Not(b as boolean) as boolean"},
    {CODE(Echo), 0, "Echo(s as string) as string"},
    {CODE(Length), 0, "Length(s as string) as integer"},
    {CODE(Reverse), 0, "Reverse(m as memoryblock) as memoryblock"},
    {CODE(IsNil), 0, "IsNil(o as object) as boolean"},
    {CODE(Nothing), 0, "Nothing(p as picture) as picture"},
    {CODE(IsNil), 0, "NoCounter(c as Counter) as boolean"},
};

}  // namespace

EXPORT void REALPluginMain(Resolver resolver) {
  counterClass = {5, "Counter",       0, 4, 0, CODE(CounterConstructor), 0, kCounterProperties,
                  2, kCounterMethods, 1, {}};
  resolve = resolver;
  Service<Register>("PluginRegisterClass")(&counterClass);  // before the methods that take one
  Service<Register>("PluginRegisterClassExtension")(&itemExtension);
  RegisterAll(resolver, kMethods);
}
