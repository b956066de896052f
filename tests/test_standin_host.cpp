// The stand-in host's own strictness, proven with a tiny fake plug-in written here: a few
// functions that use the host services the way a plug-in does (some of them deliberately
// wrong), and registration records built as raw word arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/standin_host.h"
#include "host/testing.h"
#include "host/text.h"

#ifdef _WIN32
#include <windows.h>
#endif

using host::Address;
using host::Host;

namespace {
namespace fake {

// One word of a registration or string record is as wide as an address: 4 bytes in a 32-bit build,
// 8 in a 64-bit one. Record positions below are therefore given in words.
constexpr std::size_t kWord = sizeof(Address);

// Set first thing in Main and used by each Get; until a host has loaded the fake it is null and
// Get can't be called.
host::Resolver resolve = nullptr;

// Asks the resolver anew at each use and keeps nothing. Withdraw therefore takes effect at the
// next use, and the tests can predict request counts: one request for each use.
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
Address Text(const char* s) { return reinterpret_cast<Address>(s); }
// memcpy reads the word without assuming the record's alignment or type; i counts words, not
// bytes.
Address WordAt(const void* record, std::size_t i) {
  Address w;
  std::memcpy(&w, static_cast<const char*>(record) + i * kWord, kWord);
  return w;
}
void SetWordAt(void* record, std::size_t i, Address w) {
  std::memcpy(static_cast<char*>(record) + i * kWord, &w, kWord);
}
// Goes by way of the unsigned type, so a 32-bit word of 0xFFFFFFFF becomes -1 and the upper half
// of a 64-bit word is dropped.
std::int32_t Low32(Address w) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(w)); }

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
const unsigned char* TextOf(void* s) {
  return reinterpret_cast<const unsigned char*>(WordAt(s, 1)) + 1;
}
// A null string counts as empty. Seven relies on this when a test passes host::String{}.
std::int32_t LengthOf(void* s) { return s ? Low32(WordAt(s, 3)) : 0; }

// --- methods, right and wrong ---
void Leak(void*) { Get<BuildString>("REALBuildString")("leak", 4); }
// The first release gives back the one reference the plug-in got with the path; the second is the
// breach the accounting must name.
void ReleaseTwice(void* item) {
  void* path = Get<Handle1>("REALpathFromFolderItem")(item);
  Get<Unlock1>("REALUnlockString")(path);
  Get<Unlock1>("REALUnlockString")(path);
}
// Returns the lent handle without a reference of its own, although a result has to be one the host
// can take over.
void* Echo(void* s) { return s; }
void Unlock(void* s) { Get<Unlock1>("REALUnlockString")(s); }
// A boolean result is one byte that must be 0 or 1; a uint8_t return lets the function send 2.
std::uint8_t BadBool() { return 2; }
std::int32_t Confuse(void* block) { return Get<Size1>("REALGetStringEncoding")(block); }
void Scribble(void* s) { SetWordAt(s, 3, 99); }
void Recount(void* s) { SetWordAt(s, 0, 5); }
// The right way to return a string: the built one carries a single reference, which passes to the
// host with the result. Encoding 0 is stamped because a newly built string has the host's default.
// The length comes from the record, so zero bytes inside the text are copied too.
void* Copy(void* s) {
  void* copy =
      Get<BuildString>("REALBuildString")(reinterpret_cast<const char*>(TextOf(s)), LengthOf(s));
  // If the build failed there is nothing to stamp, and null goes back as the result.
  if (copy) Get<SetEncoding2>("REALSetStringEncoding")(copy, 0);
  return copy;
}
// The size isn't checked here and the host's answer is passed on: 0 gives an empty block, -1 gives
// null.
void* NewBlock(std::int32_t size) { return Get<NewBlock1>("newMemoryBlock")(size); }
// Index size is the first byte after the block, where the guard page must fault. volatile keeps
// the compiler from dropping the read.
std::int32_t PeekPastBlock(void* block) {
  const auto* data =
      static_cast<const volatile unsigned char*>(Get<Handle1>("memoryBlockGetPtr")(block));
  return data[Get<Size1>("memoryBlockGetSize")(block)];
}
// Index size - 1 is the last byte, which must still be readable; the block must not be empty.
std::int32_t PeekLastOfBlock(void* block) {
  const auto* data =
      static_cast<const volatile unsigned char*>(Get<Handle1>("memoryBlockGetPtr")(block));
  return data[Get<Size1>("memoryBlockGetSize")(block) - 1];
}
// Unlike a C string, the text in the record has no readable zero after it, so the read at index
// length must fault.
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
  const volatile char* text = Get<CString1>("StringGetCString")(path);
  Get<Unlock1>("REALUnlockString")(path);
  // The release took the last reference, so the text is gone by now; volatile makes sure that the
  // read really happens.
  return text[0];
}
std::int32_t Twice(std::int32_t v) { return 2 * v; }
// Both rows are declared as Pick and differ in the parameter type; the result, 1 or 2, tells which
// one was called.
std::int32_t PickInteger(std::int32_t) { return 1; }
std::int32_t PickDouble(double) { return 2; }
// Gives each argument its own place in the sum, so a swapped or misplaced one changes the result:
// 3, 0.5, "abcd" and true make 3000 + 0.5 + 40 + 0.25 = 3040.75.
double Mix(std::int32_t a, double b, void* c, bool d) {
  return a * 1000.0 + b + LengthOf(c) * 10.0 + (d ? 0.25 : 0.0);
}
// Seven arguments: more than the registers of any x86 convention hold.
std::int32_t Seven(void* a, std::int32_t b, std::int32_t c, void* d, void* e, void* f, void* g) {
  // One decimal digit for each argument, the first at the right, as long as each value stays
  // between 0 and 9.
  return LengthOf(a) + 10 * b + 100 * c + 1000 * LengthOf(d) + 10000 * LengthOf(e) +
         100000 * LengthOf(f) + 1000000 * LengthOf(g);
}
// A folderitem extension method: the receiver comes first.
std::int32_t PathLength(void* item) {
  void* path = Get<Handle1>("REALpathFromFolderItem")(item);
  // -1 means no path and -2 a path without text, so a caller can tell which service failed. In the
  // second case the path is still given back.
  if (!path) return -1;
  const char* text = Get<CString1>("StringGetCString")(path);
  const std::int32_t n = text ? static_cast<std::int32_t>(std::strlen(text)) : -2;
  Get<Unlock1>("REALUnlockString")(path);
  return n;
}

// --- a class with instance data, and one that ignores its data offset ---
Address gaugeClass[18];
// The records live in static storage because the host keeps working with them after Main returns.
// It also writes its data offset into word 4 of a class, so they can't be const.
Address sloppyClass[18];
Address gaugeProperties[2][10];
Address folderItemMethods[1][3];
// Adds word 4 of the class record to the instance's address. Constructor and getter share it, so
// both follow the host when it changes the offset.
Address* DataOf(void* instance) {
  // The data offset word is the host's, read at every use.
  return reinterpret_cast<Address*>(reinterpret_cast<Address>(instance) +
                                    static_cast<Address>(Low32(gaugeClass[4])));
}
// Lays the 16 data bytes out as an int32 at 0 and a double at 8. Count is read by the host itself
// at offset 0 and Level by GaugeLevel at 8, so the three places must agree.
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
// Writes at a fixed 8 bytes into the instance and ignores the data offset; the host puts the data
// further on, so this lands before it.
void SloppyConstructor(void* instance) {
  const std::int32_t v = 7;
  std::memcpy(static_cast<char*>(instance) + 8, &v, sizeof v);
}

struct Row {
  Address function;
  // Kept by address in the record, so the text must outlive the registration; the literals in
  // GlobalRows do.
  const char* declaration;
};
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
// The host is given addresses inside this vector, so it may not grow after the first registration.
std::vector<Address> globalMethods;  // rows of 3 words

// The fake's entry point, run anew for each host that loads it. It refills all records, registers
// two classes, one extension and then the methods, and skips a service whose lookup gives null.
void Main(host::Resolver r) {
  resolve = r;
  if (auto announce = Get<Version1>("RegisterPluginVersion")) announce(5);

  // Word 0 is the format version, 1 the name, 3 the data size, 5 the constructor, 7 and 8 the
  // property rows and their count; words left out of the list are zero.
  const Address gaugeWords[18] = {5, Text("Gauge"),
                                  0, 16,
                                  0, Code(&GaugeConstructor),
                                  0, reinterpret_cast<Address>(gaugeProperties),
                                  2, 0,
                                  0};
  // Also puts word 4 back to 0, which a host loaded earlier has overwritten with its data offset.
  std::memcpy(gaugeClass, gaugeWords, sizeof gaugeClass);
  // Word 1 is the name, 2 the type, 4 the getter and 6 the parameter. -1 as the getter means that
  // the host reads the value itself, here at offset 0 of the data.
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
  const Address extensionWords[18] = {
      5, Text("folderitem"), 0, 0, 0, 0, 0, 0, 0, reinterpret_cast<Address>(folderItemMethods), 1};
  std::memcpy(folderItemExtension, extensionWords, sizeof folderItemExtension);

  // One lookup for two registrations, so the log shows a single request before both calls.
  if (auto add = Get<Register1>("PluginRegisterClass")) {
    add(gaugeClass);
    add(sloppyClass);
  }
  if (auto extend = Get<Register1>("PluginRegisterClassExtension")) extend(folderItemExtension);
  // Without this a second load would append the rows again and register the old ones too.
  globalMethods.clear();
  for (const Row& row : GlobalRows())
    globalMethods.insert(globalMethods.end(), {row.function, 0, Text(row.declaration)});
  // Runs after the vector is complete, since growth would move rows whose addresses are already
  // registered. The lookup sits inside the loop: one request per row, answered or not.
  for (std::size_t i = 0; i < globalMethods.size(); i += 3)
    if (auto add = Get<Register1>("PluginRegisterMethod")) add(&globalMethods[i]);
}

}  // namespace fake

bool Mentions(const std::vector<std::string>& faults, const std::string& part) {
  for (const std::string& f : faults)
    if (f.find(part) != std::string::npos) return true;
  return false;
}

// Makes a fault in the death tests end the process at once, without a debugger or a dialog.
#ifdef _WIN32
LONG WINAPI EndOnFault(EXCEPTION_POINTERS*) {
  // Ends the process at once with a nonzero code, which is what a death test takes for a death.
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}
void DieQuietlyOnFault() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(&EndOnFault);
}
#else
// Elsewhere a bad read ends the process by a signal, so nothing has to be set up.
void DieQuietlyOnFault() {}
#endif

// Starts each test with the fake already loaded, so the log and the request counts already hold
// its registration. Tests that need another start make their own Host.
class StandinHost : public host::BareHostTest {
 protected:
  void SetUp() override { host.Load(&fake::Main); }
};

// --- text for a person ---

// One convention for every byte the host side shows: the escapes korrin-host's text words read.
TEST(HostText, EscapesEveryByteOneWay) {
  using namespace std::string_literals;
  // The bytes are std::string because one case holds a zero byte; the s suffix keeps it, where a
  // plain literal would end there.
  const struct {
    std::string bytes, escaped;
  } cases[] = {
      {"", ""},
      {"plain text, ~ and ' and `", "plain text, ~ and ' and `"},
      {"\"\\", R"(\"\\)"},
      {"\r\n\t\0"s, R"(\r\n\t\0)"},
      {"\x01\x1F\x7F\x80\xAB\xFF", R"(\x01\x1F\x7F\x80\xAB\xFF)"},
      {"C:\\a\"b\"\x0B", R"(C:\\a\"b\"\x0B)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::Escaped(c.bytes), c.escaped);
    EXPECT_EQ(host::Quoted(c.bytes), "\"" + c.escaped + "\"");
    std::string appended = "> ";
    host::AppendEscaped(appended, c.bytes);
    EXPECT_EQ(appended, "> " + c.escaped);
  }
  // Cut after `max` bytes, never inside an escape.
  EXPECT_EQ(host::Quoted("abc", 3), "\"abc\"");
  EXPECT_EQ(host::Quoted("abcd", 3), "\"abc...\"");
  // The limit counts bytes before escaping: two newlines are kept although they show as four
  // characters.
  EXPECT_EQ(host::Quoted("\n\n\n\n", 2), R"("\n\n...")");
  EXPECT_EQ(host::Quoted("ab", 0), "\"...\"");

  EXPECT_EQ(host::Plural(0, "byte", "bytes"), "0 bytes");
  EXPECT_EQ(host::Plural(1, "byte", "bytes"), "1 byte");
  EXPECT_EQ(host::Plural(2, "class", "classes"), "2 classes");
  EXPECT_EQ(host::NameOrPlaceholder(""), "(no name)");
  EXPECT_EQ(host::NameOrPlaceholder("T\xE4g"), R"(T\xE4g)");
  EXPECT_EQ(host::Concat({}), "");
  // Length 5 counts the zero byte: quote, a, zero, b, quote.
  EXPECT_EQ(host::Concat({"'", std::string("a\0b", 3), "", "'"}), std::string("'a\0b'", 5));
}

// --- declarations ---

TEST(DeclarationGrammar, ParsesEveryFormAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool parses;
    const char* name;
    std::vector<std::pair<std::string, std::string>> params;
    const char* result;
  };
  // The accepted forms come first, among them odd spacing and keyword case; types come back in
  // lower case, names as written. In the refused ones x and X clash because names are compared
  // without case, and a comma before the closing bracket or a word after the result type isn't
  // tolerated.
  const Case cases[] = {
      {"ShowCursor", true, "ShowCursor", {}, ""},
      {"GetVolume as double", true, "GetVolume", {}, "double"},
      {"ReturnErrPtr() as Integer", true, "ReturnErrPtr", {}, "integer"},
      {"Delay(time as double)", true, "Delay", {{"time", "double"}}, ""},
      {"BitVal(bitNumber as Integer) as Integer",
       true,
       "BitVal",
       {{"bitNumber", "integer"}},
       "integer"},
      {"MemoryBlockToString(s as memoryblock,len as integer) as string",
       true,
       "MemoryBlockToString",
       {{"s", "memoryblock"}, {"len", "integer"}},
       "string"},
      {"Hexstring(input as string, hexlen as integer, linelen as integer, linestart as string, "
       "lineend as string, spacer as string,filler as string) as string",
       true,
       "Hexstring",
       {{"input", "string"},
        {"hexlen", "integer"},
        {"linelen", "integer"},
        {"linestart", "string"},
        {"lineend", "string"},
        {"spacer", "string"},
        {"filler", "string"}},
       "string"},
      {"NewFolderItemFSSpec(fsspec as memoryblock) as FolderItem",
       true,
       "NewFolderItemFSSpec",
       {{"fsspec", "memoryblock"}},
       "folderitem"},
      {"  equal( item  AS folderitem )As boolean ",
       true,
       "equal",
       {{"item", "folderitem"}},
       "boolean"},
      {"", false, "", {}, ""},
      {"(x as integer)", false, "", {}, ""},
      {"F(x integer)", false, "", {}, ""},
      {"F(x as)", false, "", {}, ""},
      {"F(x as integer", false, "", {}, ""},
      {"F(x as integer,)", false, "", {}, ""},
      {"F(x as integer, X as double)", false, "", {}, ""},
      {"F as", false, "", {}, ""},
      {"F as integer extra", false, "", {}, ""},
      {"F(x as integer) as", false, "", {}, ""},
      {"F; as integer", false, "", {}, ""},
      {"2F as integer", false, "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string why;
    const std::optional<host::Declaration> d = host::ParseDeclaration(c.text, &why);
    ASSERT_EQ(d.has_value(), c.parses) << why;
    if (!d) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(d->name, c.name);
    EXPECT_EQ(d->params, c.params);
    EXPECT_EQ(d->result, c.result);
  }
}

// --- registration, decoded from the raw words ---

TEST_F(StandinHost, DecodesWhatWasRegisteredAndWritesItsOwnDataOffset) {
  EXPECT_EQ(host.AnnouncedVersion(), 5);
  EXPECT_EQ(host.VersionAnnouncements(), 1);

  const auto& classes = host.Classes();
  ASSERT_EQ(classes.size(), 3u);
  const host::DecodedClass& gauge = classes[0];
  EXPECT_EQ(gauge.record, reinterpret_cast<Address>(fake::gaugeClass));
  EXPECT_FALSE(gauge.extension);
  EXPECT_EQ(gauge.name, "Gauge");
  EXPECT_EQ(gauge.version, 5);
  EXPECT_EQ(gauge.dataSize, 16);
  EXPECT_EQ(gauge.constructor, fake::Code(&fake::GaugeConstructor));
  EXPECT_EQ(gauge.words[4], 0u) << "the words as registered, before the host wrote its offset";
  // The host's offset is in the record now, and it keeps clear of the reference count word.
  EXPECT_EQ(fake::Low32(fake::gaugeClass[4]), gauge.dataOffset);
  EXPECT_EQ(gauge.dataOffset, Host::kDefaultDataOffset);
  EXPECT_NE(gauge.dataOffset, 0);
  EXPECT_NE(gauge.dataOffset, 4);

  ASSERT_EQ(gauge.properties.size(), 2u);
  EXPECT_EQ(gauge.properties[0].name, "Count");
  EXPECT_EQ(gauge.properties[0].type, "Integer");
  EXPECT_EQ(gauge.properties[0].getter, -1);
  EXPECT_EQ(gauge.properties[1].getter, static_cast<std::intptr_t>(fake::Code(&fake::GaugeLevel)));
  EXPECT_EQ(gauge.properties[1].record, reinterpret_cast<Address>(fake::gaugeProperties[1]));

  EXPECT_EQ(classes[1].name, "Sloppy");
  EXPECT_TRUE(classes[2].extension);
  EXPECT_EQ(classes[2].name, "folderitem");
  EXPECT_EQ(classes[2].dataOffset, 0) << "an extension's record is left as it is";
  ASSERT_EQ(classes[2].methods.size(), 1u);
  EXPECT_EQ(classes[2].methods[0].declaration, "PathLength as integer");
  EXPECT_EQ(classes[2].methods[0].result, "integer");

  const auto& methods = host.GlobalMethods();
  const std::vector<fake::Row> rows = fake::GlobalRows();
  ASSERT_EQ(methods.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Row i starts at word 3 * i of the flat vector, so row 2 is at element 6.
    EXPECT_EQ(methods[i].record, reinterpret_cast<Address>(&fake::globalMethods[3 * i]));
    EXPECT_EQ(methods[i].words,
              (std::vector<Address>{rows[i].function, 0, fake::Text(rows[i].declaration)}));
    EXPECT_EQ(methods[i].declaration, rows[i].declaration);
    EXPECT_TRUE(methods[i].parsed);
  }
  EXPECT_EQ(host.FindMethods("", "Mix").at(0)->params[1],
            (std::pair<std::string, std::string>{"b", "double"}));
}

// --- the resolver ---

TEST_F(StandinHost, LogsRequestsAndCallsInOrderAndCountsRequests) {
  const std::vector<host::LogEntry>& log = host.Log();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0].kind, host::LogEntry::Resolve);
  EXPECT_EQ(log[0].name, "RegisterPluginVersion");
  EXPECT_EQ(log[1].kind, host::LogEntry::Call);
  EXPECT_EQ(log[1].name, "RegisterPluginVersion");
  EXPECT_EQ(log[1].args, std::vector<std::uint64_t>{5});
  EXPECT_EQ(log[2].name, "PluginRegisterClass");
  EXPECT_EQ(log[3].kind, host::LogEntry::Call);
  EXPECT_EQ(log[3].args, std::vector<std::uint64_t>{reinterpret_cast<Address>(fake::gaugeClass)});
  EXPECT_EQ(host.RequestCount("PluginRegisterMethod"), static_cast<int>(fake::GlobalRows().size()));
  EXPECT_EQ(host.RequestCount("REALBuildString"), 0);

  // Drops the entries of the load, so what follows in the log comes from Copy alone.
  host.ClearLog();
  const host::String s = host.NewString("abc", 7);
  const host::String copy = host.Call<host::String>("Copy", s);
  const std::vector<host::LogEntry> builds = host.Calls("REALBuildString");
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_EQ(builds[0].args[0],
            static_cast<std::uint64_t>(fake::WordAt(reinterpret_cast<void*>(s.addr), 1) + 1));
  EXPECT_EQ(builds[0].args[1], 3u);
  EXPECT_EQ(builds[0].result, copy.addr);
  const std::vector<host::LogEntry> stamps = host.Calls("REALSetStringEncoding");
  ASSERT_EQ(stamps.size(), 1u);
  EXPECT_EQ(stamps[0].args, (std::vector<std::uint64_t>{copy.addr, 0}));
  std::vector<std::string> order;
  // Marks a lookup with a question mark, so one list of texts shows both kinds of entry in order.
  for (const host::LogEntry& e : host.Log())
    order.push_back((e.kind == host::LogEntry::Resolve ? "?" : "") + e.name);
  EXPECT_EQ(order, (std::vector<std::string>{"?REALBuildString", "REALBuildString",
                                             "?REALSetStringEncoding", "REALSetStringEncoding"}));
}

TEST_F(StandinHost, WithdrawnNamesResolveToNullUntilRestored) {
  host.Withdraw("REALBuildString");
  EXPECT_EQ(Host::Resolve("REALBuildString"), nullptr);
  EXPECT_NE(Host::Resolve("REALUnlockString"), nullptr);
  host.Restore("REALBuildString");
  EXPECT_NE(Host::Resolve("REALBuildString"), nullptr);
  host.WithdrawAll();
  for (const std::string& name : Host::ServiceNames())
    EXPECT_EQ(Host::Resolve(name.c_str()), nullptr) << name;
  // Three requests: withdrawn, restored, and once in the loop over all names. Those answered with
  // null count as well.
  EXPECT_EQ(host.RequestCount("REALBuildString"), 3);
  EXPECT_TRUE(host.Faults().empty()) << "withdrawn names are no fault";

  // A name that isn't in the service list, unlike a withdrawn one, counts as a fault and is
  // reported at the accounting.
  EXPECT_EQ(Host::Resolve("REALBuildStrinq"), nullptr);
  EXPECT_TRUE(Mentions(host.CheckAccounting(), "REALBuildStrinq")) << "an unknown name is";
}

// A host of another version may lack a service: korrin-host notes such names, not faults.
TEST_F(StandinHost, UnknownNamesCanBeNotedRatherThanFaults) {
  host.SetUnknownNamesAreFaults(false);
  host.Withdraw("REALBuildString");
  EXPECT_EQ(Host::Resolve("KorrinLater"), nullptr);
  EXPECT_EQ(Host::Resolve("KorrinLater"), nullptr);
  EXPECT_EQ(Host::Resolve("REALBuildString"), nullptr);
  EXPECT_EQ(Host::Resolve("KorrinSooner"), nullptr);
  EXPECT_TRUE(host.Faults().empty());
  EXPECT_EQ(host.UnresolvedNames(), (std::vector<std::string>{"KorrinLater", "KorrinSooner"}))
      << "each once, withdrawn names not among them";
  EXPECT_EQ(Host::Resolve(nullptr), nullptr);
  EXPECT_TRUE(Mentions(host.CheckAccounting(), "null name")) << "no name at all stays a fault";
}

// The codes are given as plain numbers, so no library has to fail to load; 4242 shows the text for
// a code without words of its own.
TEST(StandinHostLoading, WindowsLoadFailuresInWords) {
  const struct {
    unsigned long code;
    const char* text;
  } cases[] = {
      {1114, "its initialisation failed (DllMain returned false) (Windows error 1114)"},
      {126, "a DLL it needs is missing (Windows error 126)"},
      {193, "it is not a 32-bit Windows DLL (Windows error 193)"},
      {4242, "Windows refused to load it (Windows error 4242)"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::LoadErrorText(c.code), c.text);
}

// Each part has a block for its Host: only one may exist at a time, so the first must be destroyed
// before the second is made.
TEST(StandinHostLoading, SurvivesResolversThatKnowLittleOrNothing) {
  {
    Host host;
    host.Withdraw("RegisterPluginVersion");
    host.Load(&fake::Main);
    EXPECT_FALSE(host.AnnouncedVersion().has_value());
    EXPECT_EQ(host.Classes().size(), 3u);
    EXPECT_EQ(host.GlobalMethods().size(), fake::GlobalRows().size());
    EXPECT_TRUE(host.CheckAccounting().empty());
  }
  {
    Host host;
    host.WithdrawAll();
    host.Load(&fake::Main);
    EXPECT_EQ(host.VersionAnnouncements(), 0);
    EXPECT_TRUE(host.Classes().empty());
    EXPECT_TRUE(host.GlobalMethods().empty());
    EXPECT_EQ(host.Calls("PluginRegisterMethod").size(), 0u);
    // Main asks once for each row even though the answer is null each time; not one call follows.
    EXPECT_EQ(host.RequestCount("PluginRegisterMethod"),
              static_cast<int>(fake::GlobalRows().size()));
    EXPECT_TRUE(host.CheckAccounting().empty());
  }
}

TEST(StandinHostLoading, OneHostAtATimeAndLibrariesWithoutTheEntryAreRefused) {
  Host host;
  EXPECT_THROW(Host second, std::logic_error);
  std::string why;
  EXPECT_FALSE(host.LoadLibraryFile("no-such-plugin-library", &why));
  EXPECT_NE(why.find("no-such-plugin-library"), std::string::npos) << why;
#ifdef _WIN32
  // A system library that does load but has no REALPluginMain, which is another failure than a
  // file that can't be found.
  const char* notAPlugin = "kernel32.dll";
#else
  const char* notAPlugin = "libm.so.6";
#endif
  EXPECT_FALSE(host.LoadLibraryFile(notAPlugin, &why));
  EXPECT_NE(why.find("REALPluginMain"), std::string::npos) << why;
  EXPECT_TRUE(host.Classes().empty());
}

// --- failure injection ---

TEST_F(StandinHost, FailNthFailsExactlyTheKthCallAndCreatesNothing) {
  struct Case {
    const char* service;
    std::function<bool(Host&)> succeeds;  // one call of a method that uses the service once
    int argumentsMade;                    // objects the test makes for that call
  };
  // "C:\a" has 4 bytes. A failed path lookup gives -1 and a failed text lookup -2, so either
  // failure makes this false.
  const auto pathLength = [](Host& h) {
    return h.CallMethod<std::int32_t>("folderitem", "PathLength", h.NewFolderItem("C:\\a")) == 4;
  };
  const Case cases[] = {
      {"REALBuildString",
       [](Host& h) { return h.Call<host::String>("Copy", h.NewString("abc")).addr != 0; }, 1},
      {"newMemoryBlock", [](Host& h) { return h.Call<host::MemoryBlock>("NewBlock", 8).addr != 0; },
       0},
      {"REALpathFromFolderItem", pathLength, 1},
      {"StringGetCString", pathLength, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    // The second call from now on fails: the first and the third must succeed around it.
    host.FailNth(c.service, 2);
    host.ClearLog();
    EXPECT_TRUE(c.succeeds(host));
    // Taken after the first success, so its objects are counted in. The failing round may add the
    // test's own arguments and nothing else: 1 for Copy, 0 for NewBlock.
    const int before = host.LiveObjectCount();
    EXPECT_FALSE(c.succeeds(host));
    EXPECT_EQ(host.LiveObjectCount(), before + c.argumentsMade) << "the host made nothing";
    EXPECT_TRUE(c.succeeds(host));
    const std::vector<host::LogEntry> calls = host.Calls(c.service);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NE(calls[0].result, 0u);
    EXPECT_EQ(calls[1].result, 0u);
    EXPECT_NE(calls[2].result, 0u);
    EXPECT_EQ(host.CheckAccounting(), std::vector<std::string>{})
        << "the failed call left nothing behind";
  }
  EXPECT_THROW(host.FailNth("memoryBlockGetSize", 1), std::invalid_argument);
}

// --- accounting ---

TEST_F(StandinHost, AccountingCatchesEveryBreachOfTheOwnershipRules) {
  struct Case {
    const char* breach;
    std::function<void(Host&)> act;
    // A part of the expected fault text; other faults may be reported beside it.
    const char* fault;
  };
  const Case cases[] = {
      {"a string built and dropped", [](Host& h) { h.Call<void>("Leak", h.NewString("x")); },
       "left string"},
      {"a string built outside any call and dropped",
       [](Host&) { fake::Get<fake::BuildString>("REALBuildString")("stray", 5); },
       "leaked: string"},
      {"a path released twice",
       [](Host& h) { h.Call<void>("ReleaseTwice", h.NewFolderItem("C:\\x")); }, "released twice"},
      {"a borrowed string returned as the result",
       [](Host& h) { h.Call<host::String>("Echo", h.NewString("x")); }, "existed before the call"},
      {"a borrowed string released", [](Host& h) { h.Call<void>("Unlock", h.NewString("x")); },
       "only lent"},
      {"a borrowed string released, seen when the test lets go",
       [](Host& h) { h.Call<void>("Unlock", h.NewString("x")); },
       "freed while the test still held"},
      {"a boolean byte of 2", [](Host& h) { h.Call<bool>("BadBool"); }, "only 0 and 1"},
      {"a memory block handed to a string service",
       [](Host& h) { h.Call<std::int32_t>("Confuse", h.NewMemoryBlock("ab")); },
       "where a string belongs"},
      {"a string record written", [](Host& h) { h.Call<void>("Scribble", h.NewString("x")); },
       "changed behind the host's back"},
      {"a reference count word written", [](Host& h) { h.Call<void>("Recount", h.NewString("x")); },
       "reference count word"},
      {"an instance written before its data", [](Host& h) { h.NewInstance("Sloppy"); },
       "before the instance data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.breach);
    c.act(host);
    const std::vector<std::string> faults = host.CheckAccounting();
    EXPECT_TRUE(Mentions(faults, c.fault)) << host::JoinFaults(faults);
    // The accounting also clears what it reported, which lets all cases share one host.
    EXPECT_TRUE(host.CheckAccounting().empty()) << "each fault is reported once";
  }
}

TEST_F(StandinHost, AResultPassesToTheHostWithItsOneReference) {
  // The zero byte shows whether lengths are used, encoding 99 whether Copy sets its own, and three
  // references whether the source's count is left alone.
  const host::String source = host.NewString(std::string("a\0b", 3), 99, 3);
  const host::String copy = host.Call<host::String>("Copy", source);
  EXPECT_EQ(host.Bytes(copy), std::string("a\0b", 3));
  EXPECT_EQ(host.Encoding(copy), 0);
  EXPECT_EQ(host.RefCount(copy.addr), 1);
  EXPECT_EQ(host.RefCount(source.addr), 3);
  EXPECT_EQ(fake::Low32(fake::WordAt(reinterpret_cast<void*>(source.addr), 0)), 3)
      << "word 0 is the count";
  EXPECT_TRUE(host.Faults().empty());

  // The accounting drops the references that the test holds, so both handles are dead afterwards.
  EXPECT_TRUE(host.CheckAccounting().empty());
  EXPECT_FALSE(host.IsLive(copy.addr));
  EXPECT_FALSE(host.IsLive(source.addr));
  EXPECT_THROW(host.Call<host::String>("Copy", source), std::logic_error)
      << "a dead handle is refused";
}

TEST_F(StandinHost, ServicesMakeObjectsLaidOutAsTheHostDoes) {
  const host::String s = host.NewString("abc", 0x600);
  void* record = reinterpret_cast<void*>(s.addr);
  EXPECT_EQ(fake::Low32(fake::WordAt(record, 0)), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fake::TextOf(record)), 3), "abc");
  EXPECT_EQ(fake::LengthOf(record), 3);
  EXPECT_EQ(fake::Get<fake::Size1>("REALGetStringEncoding")(record), 0x600);
  const char* text = fake::Get<fake::CString1>("StringGetCString")(record);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(static_cast<const void*>(host.BytesView(s).data()), fake::TextOf(record))
      << "a view of the bytes where the host keeps them";
  const host::MemoryBlock block = host.NewMemoryBlock("xyz");
  EXPECT_EQ(host.BytesView(block), "xyz");
  EXPECT_EQ(host.BytesView(host::String{}), "");

  // A size of 0 gives a real block with no bytes, unlike the refused size of -1 below, which gives
  // null.
  const host::MemoryBlock empty = host.Call<host::MemoryBlock>("NewBlock", 0);
  EXPECT_NE(empty.addr, 0u);
  EXPECT_EQ(host.Size(empty), 0);
  const host::MemoryBlock fresh = host.Call<host::MemoryBlock>("NewBlock", 5);
  EXPECT_EQ(host.Bytes(fresh), std::string(5, static_cast<char>(Host::kFreshBlockByte)))
      << "writable bytes, not zeros";
  EXPECT_EQ(host.Call<host::MemoryBlock>("NewBlock", -1).addr, 0u);
  // Built outside a call, so the test owns the one reference and has to release it itself;
  // otherwise the accounting would report a leak.
  const host::String built = host::String{
      reinterpret_cast<Address>(fake::Get<fake::BuildString>("REALBuildString")("xy", 2))};
  EXPECT_EQ(host.Encoding(built), Host::kNewStringEncoding) << "the host's own default, not 0";
  fake::Get<fake::Unlock1>("REALUnlockString")(reinterpret_cast<void*>(built.addr));
  EXPECT_FALSE(host.IsLive(built.addr));
}

// --- guard pages ---

TEST_F(StandinHost, TheLastByteReadsButTheNextOneAndFreedTextFault) {
  // The threadsafe style starts the test program again for each death statement, so the lines
  // above it run again in the child and must succeed there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const host::MemoryBlock block = host.NewMemoryBlock("xyz");
  const host::String text = host.NewString("pqr");
  EXPECT_EQ(host.Call<std::int32_t>("PeekLastOfBlock", block), 'z');
  EXPECT_EQ(host.Call<std::int32_t>("PeekLastOfText", text), 'r');
  // The empty pattern accepts any output; that the process dies is what counts. DieQuietlyOnFault
  // is called inside the statement, so it changes just the child.
  EXPECT_DEATH(
      {
        DieQuietlyOnFault();
        host.Call<std::int32_t>("PeekPastBlock", block);
      },
      "");
  EXPECT_DEATH(
      {
        DieQuietlyOnFault();
        host.Call<std::int32_t>("PeekPastText", text);
      },
      "");
  EXPECT_DEATH(
      {
        DieQuietlyOnFault();
        host.Call<std::int32_t>("ReadReleasedPath", host.NewFolderItem("C:\\"));
      },
      "");
}

// --- typed calls ---

TEST_F(StandinHost, CallsMatchTheDeclarationOrRefuse) {
  EXPECT_EQ(host.Call<std::int32_t>("Twice", 21), 42);
  EXPECT_EQ(host.Call<std::int32_t>("twice", 21), 42) << "names are case-insensitive";
  // The C++ type of the argument picks the overload: an int the first, a double the second.
  EXPECT_EQ(host.Call<std::int32_t>("Pick", 1), 1);
  EXPECT_EQ(host.Call<std::int32_t>("Pick", 1.0), 2);
  EXPECT_EQ(host.Call<double>("Mix", 3, 0.5, host.NewString("abcd"), true), 3040.75);
  // 1 + 2 * 10 + 3 * 100 + 4 * 1000 + 5 * 10000 + 0 * 100000 + 7 * 1000000; the null string gives
  // the 0.
  EXPECT_EQ(
      host.Call<std::int32_t>("Seven", host.NewString("a"), 2, 3, host.NewString("dddd"),
                              host.NewString("eeeee"), host::String{}, host.NewString("ggggggg")),
      7054321);

  // Each entry breaks a rule on the name, result type, parameter type, count, receiver or
  // property. Integers, doubles and booleans are not converted into one another.
  const std::function<void()> refused[] = {
      [&] { host.Call<std::int32_t>("Nope", 1); },
      [&] { host.Call<double>("Twice", 1); },
      [&] { host.Call<void>("Twice", 1); },
      [&] { host.Call<std::int32_t>("Twice", 1.0); },
      [&] { host.Call<std::int32_t>("Twice", true); },
      [&] { host.Call<std::int32_t>("Twice"); },
      [&] { host.Call<std::int32_t>("Twice", 1, 2); },
      [&] { host.Call<std::int32_t>("PeekLastOfText", host.NewMemoryBlock("x")); },
      [&] { host.Call<bool>("Mix", 3, 0.5, host.NewString("abcd"), true); },
      [&] {
        // The wrapper says string and matches the declaration, but the address belongs to a memory
        // block: the host checks the object too.
        host.Call<std::int32_t>("PeekLastOfText", host::String{host.NewMemoryBlock("x").addr});
      },
      [&] { host.CallMethod<std::int32_t>("folderitem", "PathLength", host.NewString("C:\\")); },
      [&] { host.CallMethod<std::int32_t>("picture", "PathLength", host.NewPicture()); },
      [&] { host.Property<double>(host.NewInstance("Gauge"), "Count"); },
      [&] { host.Property<std::int32_t>(host.NewInstance("Gauge"), "Missing"); },
  };
  for (std::size_t i = 0; i < std::size(refused); ++i)
    EXPECT_THROW(refused[i](), std::logic_error) << "case " << i;
  EXPECT_TRUE(host.Faults().empty()) << "a refused call never reaches the plug-in";
}

TEST_F(StandinHost, ExtensionMethodsGetTheirReceiverFirst) {
  EXPECT_EQ(
      host.CallMethod<std::int32_t>("folderitem", "PathLength", host.NewFolderItem("C:\\temp")), 7);
  // An item without a path makes the host return null, which PathLength turns into -1.
  EXPECT_EQ(
      host.CallMethod<std::int32_t>("FolderItem", "pathlength", host.NewFolderItem(std::nullopt)),
      -1);
  EXPECT_EQ(host.CallMethod<std::int32_t>("folderitem", "PathLength", host::FolderItem{}), -1);
  // One, not three: the other two calls got no path and so had none to give back.
  EXPECT_EQ(host.Calls("REALUnlockString").size(), 1u) << "every path handed out came back";
}

TEST_F(StandinHost, DynamicCallsAgreeWithTypedOnes) {
  const host::String a = host.NewString("a"), d = host.NewString("dddd");
  const host::DecodedMethod& seven = *host.FindMethods("", "Seven").at(0);
  const host::Value args[] = {a, 2, 3, d, host::String{}, d, a};
  // Both ways give 1 + 20 + 300 + 4000 + 0 + 400000 + 1000000 = 1404321.
  EXPECT_EQ(std::get<std::int32_t>(host.CallDynamic(seven, args)),
            host.Call<std::int32_t>("Seven", a, 2, 3, d, host::String{}, d, a));
  const host::DecodedMethod& mix = *host.FindMethods("", "Mix").at(0);
  const host::Value mixArgs[] = {-2, 0.125, d, false};
  EXPECT_EQ(std::get<double>(host.CallDynamic(mix, mixArgs)), -1959.875);
  const host::Value copyArgs[] = {d};
  const host::Value copy = host.CallDynamic(*host.FindMethods("", "Copy").at(0), copyArgs);
  EXPECT_EQ(host.Bytes(std::get<host::String>(copy)), "dddd");
  // With no other arguments the receiver goes in as the last parameter of CallDynamic;
  // Classes()[2] is the folderitem extension.
  EXPECT_EQ(std::get<std::int32_t>(
                host.CallDynamic(host.Classes()[2].methods[0], {}, host.NewFolderItem("abc"))),
            3);
  const host::Value wrong[] = {1.5};
  EXPECT_THROW(host.CallDynamic(*host.FindMethods("", "Twice").at(0), wrong), std::logic_error);
}

// --- instances ---

TEST_F(StandinHost, InstanceDataLiesAtTheOffsetTheHostChose) {
  const host::Instance first = host.NewInstance("Gauge");
  EXPECT_EQ(host.InstanceData(first), first.addr + static_cast<Address>(Host::kDefaultDataOffset));
  // Count comes straight from the data and Level through GaugeLevel, asked for here in lower case.
  EXPECT_EQ(host.Property<std::int32_t>(first, "Count"), 42);
  EXPECT_EQ(host.Property<double>(first, "level"), 2.5);
  EXPECT_EQ(host.RefCount(first.addr), 1);

  // Takes effect in the record at once, and for instances made from now on.
  host.SetDataOffset("Gauge", 64);
  EXPECT_EQ(fake::Low32(fake::gaugeClass[4]), 64);
  const host::Instance second = host.NewInstance("Gauge");
  EXPECT_EQ(host.InstanceData(second), second.addr + 64);
  std::int32_t count;
  std::memcpy(&count, reinterpret_cast<const void*>(second.addr + 64), sizeof count);
  EXPECT_EQ(count, 42) << "the constructor found the data where the host now puts it";
  EXPECT_EQ(host.Property<std::int32_t>(second, "Count"), 42);
  EXPECT_EQ(host.InstanceData(first), first.addr + static_cast<Address>(Host::kDefaultDataOffset))
      << "an instance keeps the offset it was made with";
  // Offset 0 would lay the data over the reference count word.
  EXPECT_THROW(host.SetDataOffset("Gauge", 0), std::invalid_argument);
  // An extension adds to an existing class and can't be instantiated.
  EXPECT_THROW(host.NewInstance("folderitem"), std::logic_error);

  const host::Instance held = host.NewInstance("Gauge", 3);
  EXPECT_EQ(host.RefCount(held.addr), 3) << "the test holds all three; the accounting drops them";
  EXPECT_THROW(host.NewInstance("Gauge", 0), std::invalid_argument);
}

// A plug-in that writes the host's data offset word: named when an instance is made and at
// the accounting, but as one fault, however often it is met. (The constructor, which finds its
// data by that word, then writes before the instance data: faults of their own.)
TEST(StandinHostRecords, AnOverwrittenDataOffsetIsOneFault) {
  Host host;
  host.Load(&fake::Main);
  const Address written = fake::gaugeClass[4];
  // Two new instances and the accounting will each meet this 12, which makes three chances to
  // report it.
  fake::gaugeClass[4] = 12;
  host.NewInstance("Gauge");
  host.NewInstance("Gauge");
  const std::vector<std::string> faults = host.CheckAccounting();
  fake::gaugeClass[4] = written;
  const std::string fault = "the data offset word of class Gauge reads 12 but the host wrote " +
                            std::to_string(Host::kDefaultDataOffset);
  // Counts exact matches, because the constructor's misplaced writes add faults of their own to
  // the list.
  EXPECT_EQ(std::count(faults.begin(), faults.end(), fault), 1) << host::JoinFaults(faults);
}

}  // namespace
