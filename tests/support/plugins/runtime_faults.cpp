// A plug-in whose registration is correct and whose methods each make one mistake at run time,
// the mistakes plug-in authors make: check --run must name each at its entry, with its check ID
// (tests/test_korrin_host_run.cpp holds the table of method, check ID and what the method does).
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "plugin_kit.h"

using namespace kit;

namespace {

// Releases the string it was lent.
void ReleaseBorrowed(void* s) {
  if (s) Service<Unlock>("REALUnlockString")(s);
}
// Hands back the caller's own object as its result.
void* ReturnArgument(void* s) { return s; }
// A new string whose reference count word it raises itself: a result with two references.
void* TwoReferences() {
  void* s = Service<BuildString>("REALBuildString")("two", 3);
  if (s) ++*static_cast<std::int32_t*>(s);
  return s;
}
// Makes a temporary string and drops it.
void* LeakTemporary() {
  Service<BuildString>("REALBuildString")("temporary", 9);
  return Service<BuildString>("REALBuildString")("result", 6);
}
// Releases the string it made twice.
void ReleaseTwice() {
  void* s = Service<BuildString>("REALBuildString")("once", 4);
  Service<Unlock>("REALUnlockString")(s);
  Service<Unlock>("REALUnlockString")(s);
}
// Writes one byte past the end of the 8-byte block it just made.
void* Overrun() {
  void* m = Service<NewBlock>("newMemoryBlock")(8);
  if (!m) return nullptr;
  auto* bytes = static_cast<volatile unsigned char*>(Service<BlockPtr>("memoryBlockGetPtr")(m));
  bytes[8] = 1;
  return m;
}
// Dereferences null.
std::int32_t NullDeref() {
  volatile std::int32_t* nowhere = nullptr;
  return *nowhere;
}
// Never returns.
std::int32_t Spin() {
  volatile std::uint32_t n = 0;
  for (;;) n = n + 1;
}
// Returns the boolean byte 2.
std::uint8_t BooleanTwo() { return 2; }
// Returns a memory block where a string is declared.
void* WrongKind() { return Service<NewBlock>("newMemoryBlock")(4); }
// Asks the size of a nil block.
std::int32_t SizeOfNil() { return Service<BlockSize>("memoryBlockGetSize")(nullptr); }
// Hands the host an address that is no object of its.
void UnlockForeign() {
  static std::int32_t notAnObject[8] = {1};
  Service<Unlock>("REALUnlockString")(notAnObject);
}
// A negative length for a new string.
void* NegativeLength() { return Service<BuildString>("REALBuildString")("abc", -1); }
// Writes the reference count word of the block it was lent.
void WriteCountWord(void* s) {
  if (s) *static_cast<std::int32_t*>(s) += 5;
}
// Takes 600 ms: over half of a 1000 ms limit.
void Slow() {
#if defined(_WIN32)
  Sleep(600);
#else
  usleep(600000);
#endif
}

// A class whose property getter never returns: new and check --run must stop it.
std::int32_t SpinningGetter(void*) { return Spin(); }
const Property kSpinnerProperties[] = {
    {0, "Value", "Integer", 0, reinterpret_cast<Word>(&SpinningGetter), 0, 0, {}},
};
Class spinnerClass = {5, "Spinner", 0, 4, 0, nullptr, 0, kSpinnerProperties, 1, nullptr, 0, {}};

const Method kMethods[] = {
    {CODE(ReleaseBorrowed), 0, "ReleaseBorrowed(s as string)"},
    {CODE(ReturnArgument), 0, "ReturnArgument(s as string) as string"},
    {CODE(TwoReferences), 0, "TwoReferences as string"},
    {CODE(LeakTemporary), 0, "LeakTemporary as string"},
    {CODE(ReleaseTwice), 0, "ReleaseTwice"},
    {CODE(Overrun), 0, "Overrun as memoryblock"},
    {CODE(NullDeref), 0, "NullDeref as integer"},
    {CODE(Spin), 0, "Spin as integer"},
    {CODE(BooleanTwo), 0, "BooleanTwo as boolean"},
    {CODE(WrongKind), 0, "WrongKind as string"},
    {CODE(SizeOfNil), 0, "SizeOfNil as integer"},
    {CODE(UnlockForeign), 0, "UnlockForeign"},
    {CODE(NegativeLength), 0, "NegativeLength as string"},
    {CODE(WriteCountWord), 0, "WriteCountWord(m as memoryblock)"},
    {CODE(Slow), 0, "Slow"},
};

}  // namespace

EXPORT void REALPluginMain(Resolver resolver) {
  RegisterAll(resolver, kMethods);
  Service<Register>("PluginRegisterClass")(&spinnerClass);
}
