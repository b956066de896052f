// REALPluginMain and registration, seen from the host: the order of resolver requests and
// service calls, the records word by word, and hosts that lack services. Every test loads
// the plug-in's file afresh, so its service bindings start empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/records.h"
#include "fuzz/method_target_names.h"
#include "host/testing.h"
#include "plugin/plugin.h"
#include "tests/support/global_method_rows.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/utf8_path.h"

namespace {

using host::Host;
using host::LogEntry;

using host::SameRowsAsTheTable;
using korrin::GlobalMethodTable;
using korrin::kGlobalMethodCount;

// Keeps the order in which the host received the rows, so a comparison of the result checks order
// as well as text. A plug-in entry called twice gives each row twice, since nothing is merged
// here.
std::vector<std::string> RegisteredDeclarations(const Host& h) {
  std::vector<std::string> rows;
  for (const auto& method : h.GlobalMethods()) rows.push_back(method.declaration);
  return rows;
}

// Reads the host's log in two parts: the first two entries are pinned exactly, and from the third
// on the calls alone are compared, because requests to the resolver fall between them.
TEST(Registration, SequenceSeenByARecordingHost) {
  Host h;
  host::LoadPluginFile(h);
  ASSERT_TRUE(h.Faults().empty());

  const std::vector<LogEntry>& log = h.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0].kind, LogEntry::Resolve);
  EXPECT_EQ(log[0].name, "RegisterPluginVersion");
  EXPECT_EQ(log[1].kind, LogEntry::Call);
  EXPECT_EQ(log[1].name, "RegisterPluginVersion");
  EXPECT_EQ(log[1].args, std::vector<std::uint64_t>{5});

  // Then the class, the two extensions and the methods in row order, each registration one
  // call.
  std::vector<std::string> calls;
  std::vector<std::uint64_t> classRecords;
  // Starts after the two entries already checked and skips Resolve entries, so the comparison
  // doesn't depend on where the plug-in looks a service up.
  for (size_t i = 2; i < log.size(); ++i) {
    if (log[i].kind != LogEntry::Call) continue;
    calls.push_back(log[i].name);
    // Class and extension calls pass the address of their record as the first argument. It is kept
    // here to be compared below with the records the host decoded.
    if (log[i].name != "PluginRegisterMethod") classRecords.push_back(log[i].args.at(0));
  }
  std::vector<std::string> expected = {"PluginRegisterClass", "PluginRegisterClassExtension",
                                       "PluginRegisterClassExtension"};
  expected.insert(expected.end(), kGlobalMethodCount, "PluginRegisterMethod");
  EXPECT_TRUE(host::SameRows(calls, expected));

  const auto& classes = h.Classes();
  ASSERT_EQ(classes.size(), 3u);
  EXPECT_EQ(classes[0].name, "TimeZone");
  EXPECT_FALSE(classes[0].extension);
  EXPECT_EQ(classes[1].name, "folderitem");
  EXPECT_TRUE(classes[1].extension);
  EXPECT_EQ(classes[2].name, "object");
  EXPECT_TRUE(classes[2].extension);
  // Ties the raw log to the decoded classes: the three addresses passed in the calls must be the
  // records the host read, in the same order.
  EXPECT_EQ(classRecords,
            (std::vector<std::uint64_t>{classes[0].record, classes[1].record, classes[2].record}));
  EXPECT_TRUE(SameRowsAsTheTable(RegisteredDeclarations(h)));
  EXPECT_EQ(h.GlobalMethods().front().name, "Hexstring");  // row 0
  EXPECT_EQ(h.GlobalMethods().back().declaration,
            GlobalMethodTable[kGlobalMethodCount - 1].declaration);
  EXPECT_EQ(h.AnnouncedVersion(), 5);
  EXPECT_EQ(h.VersionAnnouncements(), 1);
}

// What a failing comparison says: each differing row by number with both texts, and rows
// missing or extra, however long the lists.
TEST(Registration, ADifferingRowIsNamedWithBothTexts) {
  // Forty rows, all alike but row 35, so the message has to find the difference deep in the list.
  // The seen list then gets its own text in row 35 and one row more, which makes 41 against 40.
  std::vector<std::string> table(40, "Same as integer");
  table[35] = "Table(a as integer)";
  std::vector<std::string> seen = table;
  seen[35] = "Seen(a as integer)";
  seen.push_back("Extra");
  const testing::AssertionResult result = host::SameRows(seen, table);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.message(),
               "41 rows seen, 40 expected; they differ in\n"
               "  row 35: \"Seen(a as integer)\"; expected \"Table(a as integer)\"\n"
               "  row 40: \"Extra\", past the last expected row");
  // From 41 rows down to 39: "Extra" (row 40) and the last common row (row 39) go. Row 35 still
  // differs, so the message must name one differing row and one missing row.
  seen.resize(39);
  EXPECT_STREQ(host::SameRows(seen, table).message(),
               "39 rows seen, 40 expected; they differ in\n"
               "  row 35: \"Seen(a as integer)\"; expected \"Table(a as integer)\"\n"
               "  row 39: missing; expected \"Same as integer\"");
  EXPECT_TRUE(host::SameRows(table, table));
}

// The host is handed the global methods in row order, and that order is part of the
// interface. Written out here, not read from GlobalMethodTable, so that two rows swapped or a
// row put in between there fail, each row named.
const char* const kRegistrationOrder[] = {
    "Hexstring(input as string, hexlen as integer, linelen as integer, linestart as string, "
    "lineend as string, spacer as string,filler as string) as string",
    "StringToMemoryBlock(s as string) as memoryblock",
    "MemoryBlockToString(s as memoryblock) as string",
    "MemoryBlockToString(s as memoryblock,len as integer) as string",
    "CloneString(s as string) as string",
    "CloneMemoryBlock(s as memoryblock) as memoryblock",
    "CloneMemoryBlock(s as memoryblock,len as integer) as memoryblock",
    "ReturnErrPtr() as Integer",
    "ReturnOutPtr() as Integer",
    "ReturnInPtr() as Integer",
    "ArithmeticShift(value as Integer, count as Integer) as Integer",
    "LogicalShift(value as Integer, count as Integer) as Integer",
    "BitwiseRotate(value as Integer, count as Integer, offset as Integer, width as Integer) as "
    "Integer",
    "BitwiseNot(value as Integer) as Integer",
    "BitVal(bitNumber as Integer) as Integer",
    "BitIncl(value as Integer, bitNumber as Integer) as Integer",
    "BitExcl(value as Integer, bitNumber as Integer) as Integer",
    "BitIsSet(value as Integer, bitNumber as Integer) as Boolean",
    "BitwiseDiff(val1 as Integer, val2 as Integer) as Integer",
    "BitwiseNOr(val1 as Integer, val2 as Integer) as Integer",
    "BitwiseNAnd(val1 as Integer, val2 as Integer) as Integer",
    "GetStringEncoding(s as string) as integer",
    "SetStringEncoding(s as string, encoding as integer)",
    "CosH(value as double) as double",
    "SinH(value as double) as double",
    "TanH(value as double) as double",
    "ACosH(value as double) as double",
    "ASinH(value as double) as double",
    "ATanH(value as double) as double",
    "ExtendedStrToDouble(value as string) as double",
    "DoubleToExtendedStr(value as double) as string",
    "IsNAN(value as double) as boolean",
    "IsFinite(value as double) as boolean",
    "Fac(value as integer) as double",
    "Delay(time as double)",
    "SetVolume(percent as double)",
    "GetVolume as double",
    "ShowCursor",
    "HideCursor",
    "ObscureCursor",
    "FlashMenuBar",
    "SystemFont as string",
    "GetDoubleClickInterval as integer",
    "NewFolderItemFSSpec(fsspec as memoryblock) as FolderItem",
    "NewFolderItemFSRef(fsref as memoryblock) as FolderItem",
    "GetStringLockCount(s as string) as integer",
    "GetPictureLockCount(pic as picture) as integer",
    "GetMemoryBlockLockCount(mem as memoryblock) as integer",
};

TEST(Registration, GlobalMethodsInTheirFixedOrder) {
  Host h;
  host::LoadPluginFile(h);
  EXPECT_TRUE(host::SameRows(RegisteredDeclarations(h),
                             {std::begin(kRegistrationOrder), std::end(kRegistrationOrder)}));
}

// Each method record is three words: function address, zero, address of the declaration text.
// Addresses can't be written down as expected values, so they are checked for being set, while
// text and spacing are checked exactly.
TEST(Registration, MethodRecordsWordByWord) {
  Host h;
  host::LoadPluginFile(h);
  const auto& methods = h.GlobalMethods();
  // Fatal, because GlobalMethodTable[i] is read for each i below and a longer list would index
  // past the table.
  ASSERT_EQ(methods.size(), kGlobalMethodCount);
  for (size_t i = 0; i < methods.size(); ++i) {
    const auto& m = methods[i];
    ASSERT_EQ(m.words.size(), 3u);
    EXPECT_NE(m.words[0], 0u) << m.declaration;  // function
    EXPECT_EQ(m.words[0], m.function);
    EXPECT_EQ(m.words[1], 0u) << m.declaration;  // not used: 0
    EXPECT_NE(m.words[2], 0u) << m.declaration;  // declaration text
    EXPECT_EQ(m.declaration, GlobalMethodTable[i].declaration) << "row " << i;
    // Rows of one contiguous table, 3 words each.
    EXPECT_EQ(m.record - methods[0].record, 3 * sizeof(void*) * i) << m.declaration;
  }
}

// The first answered request is kept, so one lookup serves all kGlobalMethodCount calls. A count
// above 1 would mean that the plug-in asks again although it already holds the entry.
TEST(Registration, BindingAskedOnceWhenItAnswers) {
  Host h;
  host::LoadPluginFile(h);
  EXPECT_EQ(h.RequestCount("PluginRegisterMethod"), 1);
  EXPECT_EQ(h.Calls("PluginRegisterMethod").size(), kGlobalMethodCount);
  EXPECT_EQ(h.RequestCount("RegisterPluginVersion"), 1);
}

// A null answer isn't kept: the plug-in asks again for each row, so the requests equal the number
// of rows while no method is registered. The version still arrives, as it goes through another
// service.
TEST(Registration, BindingAskedAtEveryCallWhileUnresolved) {
  Host h;
  h.Withdraw("PluginRegisterMethod");
  host::LoadPluginFile(h);
  EXPECT_EQ(h.RequestCount("PluginRegisterMethod"), static_cast<int>(kGlobalMethodCount));
  EXPECT_TRUE(h.GlobalMethods().empty());
  EXPECT_EQ(h.AnnouncedVersion(), 5);
}

// TimeZone goes through PluginRegisterClass and the methods through PluginRegisterMethod, so
// losing the extension service must cost the two extensions and nothing else.
TEST(Registration, ExtensionsUnresolvedTheRestStillRegistered) {
  Host h;
  h.Withdraw("PluginRegisterClassExtension");
  host::LoadPluginFile(h);
  EXPECT_EQ(h.RequestCount("PluginRegisterClassExtension"), 2);  // once per extension
  ASSERT_EQ(h.Classes().size(), 1u);
  EXPECT_EQ(h.Classes()[0].name, "TimeZone");
  EXPECT_TRUE(SameRowsAsTheTable(RegisteredDeclarations(h)));
}

TEST(Registration, ResolverThatKnowsNoName) {
  Host h;
  h.WithdrawAll();
  host::LoadPluginFile(h);  // returns normally; nothing is called through a null entry
  EXPECT_TRUE(h.Calls("RegisterPluginVersion").empty());
  EXPECT_FALSE(h.AnnouncedVersion().has_value());
  EXPECT_TRUE(h.GlobalMethods().empty());
  EXPECT_TRUE(h.Classes().empty());
  // A withdrawn name counts as a lack of the host, not as a mistake of the plug-in, so asking for
  // it leaves no fault.
  EXPECT_TRUE(h.Faults().empty());
}

TEST(Registration, MissingVersionServiceStillRegistersEverything) {
  Host h;
  h.Withdraw("RegisterPluginVersion");
  host::LoadPluginFile(h);
  EXPECT_FALSE(h.AnnouncedVersion().has_value());
  EXPECT_TRUE(SameRowsAsTheTable(RegisteredDeclarations(h)));
}

// The host doesn't merge repeated registrations, so after two entries each count is doubled: 6
// classes, 2 * kGlobalMethodCount methods. A kept binding and one looked up each time differ in
// their request counts, 1 against 2.
TEST(Registration, SecondCallRegistersAgainAndKeepsBindings) {
  Host h;
  host::LoadPluginFile(h);
  host::LoadPluginFile(h);  // the same loaded module: its entry is called a second time
  EXPECT_EQ(h.VersionAnnouncements(), 2);
  EXPECT_EQ(h.GlobalMethods().size(), 2 * kGlobalMethodCount);
  ASSERT_EQ(h.Classes().size(), 6u);
  // Classes 3 to 5 come from the second call and must have the addresses of classes 0 to 2: the
  // plug-in hands over the same records again rather than building new ones.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(h.Classes()[i + 3].record, h.Classes()[i].record);
  EXPECT_EQ(h.RequestCount("PluginRegisterMethod"), 1);   // the binding is kept
  EXPECT_EQ(h.RequestCount("RegisterPluginVersion"), 2);  // resolved directly every time
}

// ---- The class records ----------------------------------------------------------------------

constexpr host::Address kAllBits = ~host::Address{0};  // a word of -1

// What a class record holds besides the addresses of its name, lists and constructor.
struct ClassWords {
  const char* name;
  bool extension;
  // Expected in word 3: the bytes of instance data, 0 for the two extensions.
  std::int32_t dataSize;
  bool constructor;
  // Expected in word 8. It also decides word 7, which must be null when there are 0 rows.
  size_t propertyCount;
  // The same pair for methods: count in word 10, address of the first row in word 9.
  size_t methodCount;
};

TEST(Registration, ClassRecordsWordByWord) {
  Host h;
  host::LoadPluginFile(h);
  const ClassWords expected[] = {
      {"TimeZone", false, 32, true, 6, 0},
      {"folderitem", true, 0, false, 0, 8},
      {"object", true, 0, false, 0, 1},
  };
  const auto& classes = h.Classes();
  ASSERT_EQ(classes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const host::DecodedClass& c = classes[i];
    const ClassWords& e = expected[i];
    SCOPED_TRACE(e.name);
    ASSERT_EQ(c.words.size(), 18u);
    EXPECT_EQ(c.extension, e.extension);
    EXPECT_EQ(c.words[0], 5u);  // format version
    EXPECT_NE(c.words[1], 0u);
    EXPECT_EQ(c.name, e.name);
    EXPECT_EQ(c.words[2], 0u);
    EXPECT_EQ(c.words[3], static_cast<host::Address>(e.dataSize));
    EXPECT_EQ(c.words[4], 0u);  // the data offset word as the plug-in stores it
    EXPECT_EQ(c.words[5] != 0, e.constructor);
    EXPECT_EQ(c.words[5], c.constructor);
    EXPECT_EQ(c.words[6], 0u);
    EXPECT_EQ(c.words[8], e.propertyCount);
    ASSERT_EQ(c.properties.size(), e.propertyCount);
    // An empty list has a null address, any other the address of its first row, so a count and an
    // address that disagree fail here.
    EXPECT_EQ(c.words[7], e.propertyCount == 0 ? 0 : c.properties[0].record);
    EXPECT_EQ(c.words[10], e.methodCount);
    ASSERT_EQ(c.methods.size(), e.methodCount);
    EXPECT_EQ(c.words[9], e.methodCount == 0 ? 0 : c.methods[0].record);
    for (size_t w = 11; w < 18; ++w) EXPECT_EQ(c.words[w], 0u) << "word " << w;
  }
  // The host wrote its data offset into the TimeZone record; the extensions carry none.
  EXPECT_EQ(classes[0].dataOffset, Host::kDefaultDataOffset);
}

// The six rows come in two kinds. The four integers have -1 in word 4 and a parameter that steps
// by 4 (0, 4, 8, 12), the size of one 32-bit integer; the two doubles have a getter function in
// word 4 and parameter 0.
TEST(Registration, TimeZonePropertyRows) {
  Host h;
  host::LoadPluginFile(h);
  struct Row {
    const char* name;
    const char* type;
    bool hostReads;
    std::int32_t parameter;
  };
  const Row expected[] = {
      {"GmtDeltaTotalseconds", "Integer", true, 0},
      {"GmtDeltaSeconds", "Integer", true, 4},
      {"GmtDeltaMinutes", "Integer", true, 8},
      {"GmtDeltaHours", "Integer", true, 12},
      {"Latitude", "Double", false, 0},
      {"Longitude", "Double", false, 0},
  };
  const host::DecodedClass* zone = h.FindClass("TimeZone");
  ASSERT_NE(zone, nullptr);
  ASSERT_EQ(zone->properties.size(), 6u);
  std::set<host::Address> getters;
  for (size_t i = 0; i < 6; ++i) {
    const host::DecodedProperty& p = zone->properties[i];
    SCOPED_TRACE(expected[i].name);
    ASSERT_EQ(p.words.size(), 10u);
    EXPECT_EQ(p.name, expected[i].name);
    EXPECT_EQ(p.type, expected[i].type);
    // The six words that these rows leave unset; the other four are name, type, getter and
    // parameter.
    for (size_t w : {0u, 3u, 5u, 7u, 8u, 9u}) EXPECT_EQ(p.words[w], 0u) << "word " << w;
    EXPECT_EQ(p.words[6], static_cast<host::Address>(expected[i].parameter));
    if (expected[i].hostReads) {
      EXPECT_EQ(p.words[4], kAllBits);
    } else {
      EXPECT_NE(p.words[4], 0u);
      EXPECT_NE(p.words[4], kAllBits);
      // A getter equal to the constructor would pass the two checks above, but reading the
      // property would then set the instance up again.
      EXPECT_NE(p.words[4], zone->constructor);
      getters.insert(p.words[4]);
    }
    if (i > 0) {
      // Rows must lie back to back, ten words each: 40 bytes apart with 4-byte pointers, 80 with
      // 8-byte ones. The class record holds just the first address and a count, so the host finds
      // the others by this step.
      EXPECT_EQ(p.record - zone->properties[i - 1].record, 10 * sizeof(void*));
    }
  }
  EXPECT_EQ(getters.size(), 2u);  // Latitude and Longitude have a getter each
}

TEST(Registration, ExtensionMethodRows) {
  Host h;
  host::LoadPluginFile(h);
  const std::vector<std::string> folderItemDeclarations = {
      "VolumeSizeKB as Integer",
      "VolumeSize as Double",
      "VolumeFreeSizeKB as Integer",
      "VolumeFreeSize as Double",
      "equal(item as folderitem) as boolean",
      "FSSpec as memoryblock",
      "FSRef as memoryblock",
      "Root as folderitem",
  };
  const host::DecodedClass* folderItem = h.FindClass("folderitem");
  const host::DecodedClass* object = h.FindClass("object");
  ASSERT_NE(folderItem, nullptr);
  ASSERT_NE(object, nullptr);

  std::vector<std::string> declarations;
  // Two rows with the same function would collapse into one element, so a size of eight at the end
  // proves eight different addresses.
  std::set<host::Address> functions;
  for (size_t i = 0; i < folderItem->methods.size(); ++i) {
    const host::DecodedMethod& m = folderItem->methods[i];
    ASSERT_EQ(m.words.size(), 3u);
    EXPECT_NE(m.words[0], 0u) << m.declaration;
    EXPECT_EQ(m.words[1], 0u) << m.declaration;
    EXPECT_TRUE(m.parsed) << m.declaration;
    if (i > 0) {
      EXPECT_EQ(m.record - folderItem->methods[i - 1].record, 3 * sizeof(void*));
    }
    declarations.push_back(m.declaration);
    functions.insert(m.function);
  }
  EXPECT_EQ(declarations, folderItemDeclarations);
  EXPECT_EQ(functions.size(), 8u);  // eight functions

  ASSERT_EQ(object->methods.size(), 1u);
  const host::DecodedMethod& referenceCount = object->methods[0];
  EXPECT_EQ(referenceCount.declaration, "ReferenceCount as Integer");
  EXPECT_EQ(referenceCount.words[1], 0u);
  // ReferenceCount and the three lock-count rows are one function.
  for (const auto& row : h.GlobalMethods()) {
    // Matches GetStringLockCount, GetPictureLockCount and GetMemoryBlockLockCount. Like
    // ReferenceCount, each takes one object and returns an integer, so one function can serve them
    // all.
    if (row.name.find("LockCount") != std::string::npos) {
      EXPECT_EQ(row.function, referenceCount.function) << row.declaration;
    }
  }
  EXPECT_EQ(functions.count(referenceCount.function), 0u);
}

// ---- The seeds of fuzz_methods -----------------------------------------------------------------

// Every seed names the method it was made for, so a renamed or dropped method can't silently
// send it to another.
TEST(FuzzMethodsSeeds, EachNamesARegisteredMethod) {
  Host h;
  host::LoadPluginFile(h);
  // Collects names in the form TargetName gives them: global methods with an empty class name,
  // class methods with that of their class.
  std::set<std::string> names;
  for (const host::DecodedMethod& m : h.GlobalMethods()) {
    names.insert(korrin::fuzz::TargetName("", m.declaration));
  }
  for (const host::DecodedClass& c : h.Classes()) {
    for (const host::DecodedMethod& m : c.methods) {
      names.insert(korrin::fuzz::TargetName(c.name, m.declaration));
    }
  }
  // Counted so that an empty folder fails at the end instead of passing without a check.
  std::size_t seeds = 0;
  for (const auto& file :
       std::filesystem::directory_iterator(host::Utf8Path(KORRIN_FUZZ_METHOD_SEEDS))) {
    // Binary mode keeps the bytes as they are in the file; text mode on Windows would turn \r\n
    // into \n.
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto line =
        korrin::fuzz::FirstLine(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++seeds;
    // Fatal, because line is dereferenced below; the first file without a name ends the test.
    ASSERT_TRUE(line.has_value()) << host::Utf8(file.path())
                                  << " names no method on its first line";
    // names is a set, so the count is 1 for a registered method and 0 for an unknown one.
    EXPECT_EQ(names.count(line->name), 1u) << host::Utf8(file.path()) << " names \"" << line->name
                                           << "\", which the plug-in doesn't register";
  }
  EXPECT_GT(seeds, 0u) << "no seeds in " << KORRIN_FUZZ_METHOD_SEEDS;
}

// ---- GetInstanceData -------------------------------------------------------------------------

TEST(GetInstanceData, AddsTheDataOffsetWordReadAtEveryCall) {
  korrin::ClassDefinition record{};
  alignas(8) unsigned char instance[64] = {};
  const auto object = reinterpret_cast<korrin::HostObject>(instance);
  record.dataOffset = 8;
  EXPECT_EQ(korrin::GetInstanceData(object, record), instance + 8);
  record.dataOffset = 20;  // the host changes the word: the next call sees it
  EXPECT_EQ(korrin::GetInstanceData(object, record), instance + 20);
  // 20 isn't a multiple of 8, so the second result also shows that the offset is added without
  // rounding. Going back to 8 shows that the latest word decides, not the largest or the one used
  // before.
  record.dataOffset = 8;
  EXPECT_EQ(korrin::GetInstanceData(object, record), instance + 8);
}

}  // namespace
