/*
 * Plays a plug-in for the host: Main keeps the resolver, announces version 5, and registers two
 * classes, a folderitem extension and the global methods. The records it hands over are arrays of
 * address-sized words that live as long as the program, and a new call of Main fills them again.
 * The host puts the data offset into word 4 of the gauge class, and DataOf reads it there to find
 * an instance's data. Some of the methods keep the host's rules and others break them on purpose,
 * so that tests can see what the host reports.
 */
#include "tests/support/standin_test_plugin.h"

namespace fake {

host::Resolver resolve = nullptr;

// Word 1 holds the storage address and the text begins at its second byte. `s` must not be nil
// here, whereas LengthOf gives 0 for nil.
const unsigned char* TextOf(void* s) {
  return reinterpret_cast<const unsigned char*>(WordAt(s, 1)) + 1;
}
std::int32_t LengthOf(void* s) { return s ? Low32(WordAt(s, 3)) : 0; }

namespace {

// --- methods, right and wrong ---
void Leak(void*) { Get<BuildString>("REALBuildString")("leak", 4); }
void ReleaseTwice(void* item) {
  void* path = Get<Handle1>("REALpathFromFolderItem")(item);
  Get<Unlock1>("REALUnlockString")(path);
  Get<Unlock1>("REALUnlockString")(path);
}
void* Echo(void* s) { return s; }
void Unlock(void* s) { Get<Unlock1>("REALUnlockString")(s); }
std::uint8_t BadBool() { return 2; }
std::int32_t Confuse(void* block) { return Get<Size1>("REALGetStringEncoding")(block); }
// Word 3 is the length that LengthOf reads, so the string now claims 99 bytes whatever its storage
// holds.
void Scribble(void* s) { SetWordAt(s, 3, 99); }
// Word 0 holds the reference count.
void Recount(void* s) { SetWordAt(s, 0, 5); }
// The copy gets encoding 0, whatever encoding `s` has. `s` must not be nil, since TextOf reads
// through it.
void* Copy(void* s) {
  void* copy =
      Get<BuildString>("REALBuildString")(reinterpret_cast<const char*>(TextOf(s)), LengthOf(s));
  if (copy) Get<SetEncoding2>("REALSetStringEncoding")(copy, 0);
  return copy;
}
void* NewBlock(std::int32_t size) { return Get<NewBlock1>("newMemoryBlock")(size); }
// For a block of 8 bytes this reads data[8], just beyond the end, where PeekLastOfBlock reads
// data[7], the last byte inside. The volatile pointer keeps the compiler from dropping the read.
std::int32_t PeekPastBlock(void* block) {
  const auto* data =
      static_cast<const volatile unsigned char*>(Get<Handle1>("memoryBlockGetPtr")(block));
  return data[Get<Size1>("memoryBlockGetSize")(block)];
}
// The block needs at least one byte, or the index would be -1.
std::int32_t PeekLastOfBlock(void* block) {
  const auto* data =
      static_cast<const volatile unsigned char*>(Get<Handle1>("memoryBlockGetPtr")(block));
  return data[Get<Size1>("memoryBlockGetSize")(block) - 1];
}
// The same pair for strings: with length 4 this reads index 4 and PeekLastOfText reads index 3.
std::int32_t PeekPastText(void* s) {
  const volatile unsigned char* text = TextOf(s);
  return text[LengthOf(s)];
}
std::int32_t PeekLastOfText(void* s) {
  const volatile unsigned char* text = TextOf(s);
  return text[LengthOf(s) - 1];
}
// Uses a path's text after giving the path back.
std::int32_t ReadReleasedPath(void* item) {
  void* path = Get<Handle1>("REALpathFromFolderItem")(item);
  // Volatile, so that the read after the unlock really takes place.
  const volatile char* text = Get<CString1>("StringGetCString")(path);
  Get<Unlock1>("REALUnlockString")(path);
  return text[0];
}
std::int32_t Twice(std::int32_t v) { return 2 * v; }
// This and PickDouble are both registered as Pick and differ in parameter type; the result, 1 or
// 2, tells which one was called.
std::int32_t PickInteger(std::int32_t) { return 1; }
std::int32_t PickDouble(double) { return 2; }
// Each argument adds its own share, so a misplaced one shows in the sum: 2, 1.5, a string of
// length 3 and true give 2000 + 1.5 + 30 + 0.25 = 2031.75.
double Mix(std::int32_t a, double b, void* c, bool d) {
  return a * 1000.0 + b + LengthOf(c) * 10.0 + (d ? 0.25 : 0.0);
}
// Seven arguments: more than the registers of any x86 convention hold.
std::int32_t Seven(void* a, std::int32_t b, std::int32_t c, void* d, void* e, void* f, void* g) {
  // Values below 10 each fill one decimal digit: 1, 2, 3, 4, 5, 6, 7, with lengths for the
  // strings, give 7654321.
  return LengthOf(a) + 10 * b + 100 * c + 1000 * LengthOf(d) + 10000 * LengthOf(e) +
         100000 * LengthOf(f) + 1000000 * LengthOf(g);
}
// A folderitem extension method: the receiver comes first.
std::int32_t PathLength(void* item) {
  void* path = Get<Handle1>("REALpathFromFolderItem")(item);
  if (!path) return -1;
  const char* text = Get<CString1>("StringGetCString")(path);
  // -2 marks a path without text, apart from -1 for no path at all.
  const std::int32_t n = text ? static_cast<std::int32_t>(std::strlen(text)) : -2;
  Get<Unlock1>("REALUnlockString")(path);
  return n;
}

}  // namespace

// --- a class with instance data, and one that ignores its data offset ---
Address gaugeClass[18];
Address gaugeProperties[2][10];

namespace {

Address sloppyClass[18];
Address folderItemMethods[1][3];
Address* DataOf(void* instance) {
  // The data offset word is the host's, read at every use.
  return reinterpret_cast<Address*>(reinterpret_cast<Address>(instance) +
                                    static_cast<Address>(Low32(gaugeClass[4])));
}
void SloppyConstructor(void* instance) {
  const std::int32_t v = 7;
  std::memcpy(static_cast<char*>(instance) + 8, &v, sizeof v);
}

}  // namespace

// Fills the 16 bytes the class record asks for: the count in bytes 0 to 3, the level in bytes 8 to
// 15. GaugeLevel and the Count property rely on these places.
void GaugeConstructor(void* instance) {
  const std::int32_t count = 42;
  const double level = 2.5;
  std::memcpy(reinterpret_cast<char*>(DataOf(instance)), &count, sizeof count);
  std::memcpy(reinterpret_cast<char*>(DataOf(instance)) + 8, &level, sizeof level);
}
double GaugeLevel(void* instance) {
  double level;
  std::memcpy(&level, reinterpret_cast<char*>(DataOf(instance)) + 8, sizeof level);
  return level;
}

// Code takes the bare address, so nothing checks a declaration against its function: change both
// together.
std::vector<Row> GlobalRows() {
  return {
      {Code(&Leak), "Leak(s as string)"},
      {Code(&ReleaseTwice), "ReleaseTwice(item as folderitem)"},
      {Code(&Echo), "Echo(s as string) as string"},
      {Code(&Unlock), "Unlock(s as string)"},
      {Code(&BadBool), "BadBool as boolean"},
      {Code(&Confuse), "Confuse(m as memoryblock) as integer"},
      {Code(&Scribble), "Scribble(s as string)"},
      {Code(&Recount), "Recount(s as string)"},
      {Code(&Copy), "Copy(s as string) as string"},
      {Code(&NewBlock), "NewBlock(size as Integer) as memoryblock"},
      {Code(&PeekPastBlock), "PeekPastBlock(m as memoryblock) as integer"},
      {Code(&PeekLastOfBlock), "PeekLastOfBlock(m as memoryblock) as integer"},
      {Code(&PeekPastText), "PeekPastText(s as string) as integer"},
      {Code(&PeekLastOfText), "PeekLastOfText(s as string) as integer"},
      {Code(&ReadReleasedPath), "ReadReleasedPath(item as folderitem) as integer"},
      {Code(&Twice), "Twice(value as Integer) as Integer"},
      {Code(&PickInteger), "Pick(value as integer) as integer"},
      {Code(&PickDouble), "Pick(value as double) as integer"},
      {Code(&Mix), "Mix(a as integer, b as Double, c as string, d as boolean) as double"},
      {Code(&Seven),
       "Seven(a as string, b as integer, c as integer, d as string, e as string, "
       "f as string,g as string) as integer"},
  };
}
// Three words a row: function, 0, declaration. At namespace scope, so the row addresses given to
// the host outlast Main.
std::vector<Address> globalMethods;

void Main(host::Resolver r) {
  // Comes before the first Get, which is given only a service's name.
  resolve = r;
  // A service that comes back null is skipped, here and in the registrations below.
  if (auto announce = Get<Version1>("RegisterPluginVersion")) announce(5);

  const Address gaugeWords[18] = {5, Text("Gauge"),
                                  0, 16,
                                  0, Code(&GaugeConstructor),
                                  0, reinterpret_cast<Address>(gaugeProperties),
                                  2, 0,
                                  0};
  // Copying the whole record also sets word 4 back to 0, so a repeated Main starts without an
  // earlier data offset.
  std::memcpy(gaugeClass, gaugeWords, sizeof gaugeClass);
  // The getter word -1 lets the host read the value itself at the offset in word 6, here 0, where
  // the constructor puts the count. Level names a getter function instead.
  const Address countProperty[10] = {
      0, Text("Count"), Text("Integer"), 0, static_cast<Address>(-1), 0, 0};
  const Address levelProperty[10] = {0, Text("Level"), Text("Double"), 0, Code(&GaugeLevel), 0, 0};
  std::memcpy(gaugeProperties[0], countProperty, sizeof countProperty);
  std::memcpy(gaugeProperties[1], levelProperty, sizeof levelProperty);
  const Address sloppyWords[18] = {5, Text("Sloppy"), 0, 4, 0, Code(&SloppyConstructor)};
  std::memcpy(sloppyClass, sloppyWords, sizeof sloppyClass);
  const Address pathLength[3] = {Code(&PathLength), 0, Text("PathLength as integer")};
  std::memcpy(folderItemMethods[0], pathLength, sizeof pathLength);
  static Address folderItemExtension[18];
  // The name is that of the class to extend; words 9 and 10 give the method list and its count.
  const Address extensionWords[18] = {
      5, Text("folderitem"), 0, 0, 0, 0, 0, 0, 0, reinterpret_cast<Address>(folderItemMethods), 1};
  std::memcpy(folderItemExtension, extensionWords, sizeof folderItemExtension);

  if (auto add = Get<Register1>("PluginRegisterClass")) {
    add(gaugeClass);
    add(sloppyClass);
  }
  if (auto extend = Get<Register1>("PluginRegisterClassExtension")) extend(folderItemExtension);
  globalMethods.clear();
  for (const Row& row : GlobalRows())
    globalMethods.insert(globalMethods.end(), {row.function, 0, Text(row.declaration)});
  // Registering waits until the vector is complete, because growth could move rows whose addresses
  // the host already has.
  for (std::size_t i = 0; i < globalMethods.size(); i += 3)
    if (auto add = Get<Register1>("PluginRegisterMethod")) add(&globalMethods[i]);
}

}  // namespace fake

namespace host {

// One message containing `part`, in the same letter case, is enough; an empty list gives false.
bool Mentions(const std::vector<std::string>& faults, const std::string& part) {
  for (const std::string& f : faults)
    if (f.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace host
