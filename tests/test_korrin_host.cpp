// korrin-host as its users run it: a separate program, started with an argument vector, judged
// by its output and exit code. On Windows the arguments travel through a command line, so empty
// words, blanks and quotes must survive that trip too.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "host/standin_host.h"
#include "tests/support/global_method_rows.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/run_program.h"
#include "tests/support/utf8_path.h"

namespace {

namespace fs = std::filesystem;

using host::Lines;
using host::Utf8;
using host::Utf8Path;
using Result = host::ProgramRun;

// Tests name their temporary files and folders through this, and remove what they made themselves.
fs::path Scratch(const char* name) { return host::ScratchFile(name); }

// Runs the built tool to its end and returns the exit code and both output streams. A tool that
// never started is recorded as a failure without stopping the test, since the fatal gtest
// assertions can't be used in a function that returns a value. The caller's own checks then run on
// the result as it stands.
Result RunTool(const std::vector<std::string>& args) {
  const Result r = host::RunProgram(host::BuiltFile(KORRIN_HOST_TOOL), args);
  if (!r.started) ADD_FAILURE() << r.failure;
  return r;
}

// The plug-in files the tests load. The first is the real one. The others each stand for one kind
// of trouble: wrongly filled records, records at unreadable addresses, an entry point that
// registers nothing, and a module that exports no entry point.
const std::string kPlugin = host::BuiltFile(KORRIN_PLUGIN);
const std::string kMalformed = host::BuiltFile(KORRIN_MALFORMED_PLUGIN);
const std::string kUnreadable = host::BuiltFile(KORRIN_UNREADABLE_PLUGIN);
const std::string kSilent = host::BuiltFile(KORRIN_SILENT_PLUGIN);
const std::string kEntryless = host::BuiltFile(KORRIN_ENTRYLESS_PLUGIN);

// Plain substring search, with letter case and blanks counting. An expected text may therefore
// stop just before an address or a count that changes from run to run.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The text added to a failed check. Each word stands in brackets, so an empty word shows as [] and
// a blank one as [ ], which would otherwise vanish in the line.
std::string Show(const std::vector<std::string>& args, const Result& r) {
  std::string line = "korrin-host";
  for (const std::string& a : args) line += " [" + a + "]";
  return line + "\nexit " + std::to_string(r.code) + "\nstdout:\n" + r.out + "stderr:\n" + r.err;
}

// What the plug-in registers, seen by an in-process host: the tool must show the same.
struct Registered {
  // Loads the same plug-in file into this test process. Expectations taken from it follow the
  // plug-in when its registrations change, so they need no second list here.
  Registered() { host::LoadPluginFile(h); }
  // An empty class name asks for the global methods, not those of a class or extension.
  bool HasGlobal(const char* name) const { return !h.FindMethods("", name).empty(); }
  host::Host h;
};

// --- list ----------------------------------------------------------------------------------------

TEST(KorrinHostList, ShowsEveryRegistrationInOrder) {
  Registered reg;
  const std::vector<std::string> args = {"list", kPlugin};
  const Result r = RunTool(args);
  ASSERT_EQ(r.code, 0) << Show(args, r);
  EXPECT_EQ(r.err, "");
  // The first line names the file and its interface version, the last one holds the counts, and
  // the registrations stand between them.
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), kPlugin + ": interface version 5");

  // Every class and extension line, every property and method of theirs, and every global
  // method, in the order the in-process host saw them registered.
  std::vector<std::string> expected;
  // Counted while the expected lines are built, for the closing count line.
  std::size_t classes = 0, extensions = 0;
  for (const host::DecodedClass& c : reg.h.Classes()) {
    // The conditional yields one of the two counters itself, not a copy, so the increment lands in
    // the right one.
    ++(c.extension ? extensions : classes);
    // Only the start of the line is built. The sizes and counts that follow the version in the
    // tool's output are left out, which is why the lines are compared as prefixes below.
    expected.push_back((c.extension ? "extension " : "class ") + c.name + ": version 5");
    for (const host::DecodedProperty& p : c.properties)
      expected.push_back("  property " + p.name + " as " + p.type + ", " +
                         (p.getter == -1 ? "offset " + std::to_string(p.parameter) : "getter"));
    for (const host::DecodedMethod& m : c.methods) expected.push_back("  method " + m.declaration);
  }
  for (const host::DecodedMethod& m : reg.h.GlobalMethods())
    expected.push_back("global method " + m.declaration);
  std::size_t at = 1;
  for (const std::string& e : expected) {
    while (at < lines.size() && lines[at].rfind(e, 0) != 0) ++at;
    ASSERT_LT(at, lines.size()) << "missing or out of order: " << e << "\n" << r.out;
  }
  const std::size_t methods = reg.h.GlobalMethods().size();
  // The counts choose singular or plural one by one: 1 gives "class", while 0 or 2 gives
  // "classes".
  EXPECT_EQ(lines.back(),
            std::to_string(classes) + (classes == 1 ? " class, " : " classes, ") +
                std::to_string(extensions) + (extensions == 1 ? " extension, " : " extensions, ") +
                std::to_string(methods) + (methods == 1 ? " global method" : " global methods"));
}

// The table's declarations, character for character, in row order, and the count line.
TEST(KorrinHostList, TheGlobalMethodsExactlyAsDeclared) {
  const std::vector<std::string> args = {"list", kPlugin};
  const Result r = RunTool(args);
  ASSERT_EQ(r.code, 0) << Show(args, r);
  // The declarations as printed, with the 14 characters of "global method " cut off. Whatever the
  // tool added after a declaration would stay in the text and spoil the comparison with the table.
  std::vector<std::string> globals;
  for (const std::string& line : Lines(r.out))
    if (line.rfind("global method ", 0) == 0) globals.push_back(line.substr(14));
  EXPECT_TRUE(host::SameRowsAsTheTable(globals));
  // The numbers of classes and extensions are fixed here, so registering another one means
  // changing this line. The number of global methods follows the table.
  EXPECT_EQ(Lines(r.out).back(), "1 class, 2 extensions, " +
                                     std::to_string(host::TableDeclarations().size()) +
                                     " global methods");
}

TEST(KorrinHostList, MarksBrokenRecordsAndExitsWithTheFaults) {
  const std::vector<std::string> args = {"list", kMalformed};
  const Result r = RunTool(args);
  // Faults in the records set the exit code to 1, but the listing is still printed to its end,
  // down to the count line checked below.
  EXPECT_EQ(r.code, 1) << Show(args, r);
  // Each text is looked for anywhere in the output, so the order is not checked here. The first
  // one begins with a colon because the file's path stands before it.
  for (const char* line : {
           ": interface version 4",
           "class GADGET: version 5, 0 bytes of instance data, 0 properties, 0 methods",
           "class Gadget: version 5, 8 bytes of instance data, constructor, 5 properties, 0 "
           "methods",
           "  property Weight as Double, offset 4",
           "  property Label as String, no getter",
           "class (no name): version 4",
           "extension folderitem: version 5, 16 bytes of instance data, 2 methods",
           "  method PathLength as integer",
           "extension picture: version 5, 0 methods",
           "global method Missing(x as integer) as integer   (no function)",
           "global method (no declaration text)   (does not parse)",
           "global method Broken(x as integer   (does not parse)",
           "global method Crash as integer",
           "3 classes, 3 extensions, 17 global methods",
       })
    EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << Show(args, r);
  // The faults go to stderr, which keeps the listing on stdout free of them.
  EXPECT_TRUE(Contains(r.err, "korrin-host: fault: ")) << Show(args, r);
}

// --- check ---------------------------------------------------------------------------------------

TEST(KorrinHostCheck, PassesThePlugin) {
  const std::vector<std::string> args = {"check", kPlugin};
  const Result r = RunTool(args);
  EXPECT_EQ(r.code, 0) << Show(args, r);
  // The expected text stops after the version, because the summary that follows in the parentheses
  // depends on what the plug-in registers.
  EXPECT_TRUE(Contains(r.out, kPlugin + ": no faults (interface version 5; ")) << Show(args, r);
}

// One message per fault, each naming what is wrong, and nothing else.
TEST(KorrinHostCheck, NamesEveryFaultOfTheMalformedPlugin) {
  const std::vector<std::string> args = {"check", kMalformed};
  const Result r = RunTool(args);
  EXPECT_EQ(r.code, 1) << Show(args, r);
  // Each text is the telling part of one message. The Weight row shows how a range is judged: 8
  // bytes from offset 4 end at byte 12, past the 8 bytes the instance has. The COUNT row and the
  // row for methods 5 and 6 show that names and types are compared without regard to letter case.
  const char* faults[] = {
      "announces interface version 4; the records korrin-host reads are those of version 5",
      "class Gadget is registered twice",
      "class Gadget property Weight: the 8 bytes at offset 4 lie outside the 8 bytes of instance "
      "data",
      "Gadget property 2: no known type",
      "Gadget property 3 (Label): the getter word is neither -1 nor a function",
      "class Gadget property COUNT appears twice, at places 0 and 4",
      "the class record has no name",
      "class (no name): the record's format version is 4, not 5",
      "extension folderitem: 16 bytes of instance data, but an extension has none of its own (0)",
      "picture: method count is 3 but the list is null",
      "\"Missing(x as integer) as integer\" has no function",
      "PluginRegisterMethod 2: the declaration word does not point to a text",
      "PluginRegisterMethod 3: expected ',' or ')' after parameter 'x'",
      "PluginRegisterMethod 4: unknown type 'ounce'",
      "global methods 5 and 6 are the same overload, \"Twice(a as integer) as integer\" and "
      "\"twice(b as Integer) as string\"",
      "the resolver was asked for a null name",
  };
  // Only lines that begin with "fault: " count as reports. The verdict line begins with the file's
  // path and so stays out of the number.
  std::vector<std::string> reported;
  for (const std::string& line : Lines(r.out))
    if (line.rfind("fault: ", 0) == 0) reported.push_back(line);
  // Every expected text has to occur in some report, in whatever order. The comparison of the two
  // sizes after the loop then catches a report that the table doesn't have, so a new fault in the
  // malformed plug-in needs a row above.
  for (const char* f : faults) {
    bool found = false;
    for (const std::string& line : reported) found = found || Contains(line, f);
    EXPECT_TRUE(found) << "not reported: " << f << "\n" << Show(args, r);
  }
  EXPECT_EQ(reported.size(), std::size(faults)) << Show(args, r);
  // The closing verdict has to state the same number as the reports counted above.
  EXPECT_TRUE(Contains(r.out, kMalformed + ": " + std::to_string(std::size(faults)) + " faults"));
  // A name the host doesn't offer is no fault: the plug-in's binding simply stays nil.
  EXPECT_TRUE(Contains(r.err,
                       "korrin-host: note: the plug-in asked for \"KorrinFutureService\", "
                       "which this host does not offer"))
      << Show(args, r);
}

// Records, names and lists at addresses that are no memory: each the plug-in's fault, named with
// its record and word, and never a crash of the tool reading them.
TEST(KorrinHostCheck, UnreadableRecordsAreFaultsNotCrashes) {
  const std::vector<std::string> args = {"check", kUnreadable};
  const Result r = RunTool(args);
  EXPECT_EQ(r.code, 1) << Show(args, r);
  // Fixed bad addresses such as 0x10 are written out in full. Where a record itself is readable,
  // its address changes from run to run, so the text stops after "0x" or begins behind the
  // address.
  const char* faults[] = {
      "announces its interface version 2 times (4, then 5); once is enough",
      "the resolver was asked for a name at 0x10, which is not readable memory",
      "PluginRegisterClass: the record at 0x10 is not readable memory",
      "PluginRegisterClass: the class record at 0x",
      ": the name word points to unreadable memory (0x10)",
      "PluginRegisterClass Lists: property list at 0x10 (2 rows of ",
      "PluginRegisterClass Lists: method list at 0x20 (1 row of ",
      "PluginRegisterClass Propped property 0: the name word points to unreadable memory (0x10)",
      "PluginRegisterClass Propped property 1: the type word points to unreadable memory (0x30)",
      "is read-only memory: the host can't write the data offset into its word 4",
      "PluginRegisterMethod 1: the declaration word points to unreadable memory (0x10)",
      "PluginRegisterMethod 2: the record at 0x20 is not readable memory",
  };
  for (const char* f : faults) EXPECT_TRUE(Contains(r.out, f)) << f << "\n" << Show(args, r);
  // An exit code of 1 alone would not tell a reported fault from a failure while reading, so
  // stderr is searched for the word as well.
  EXPECT_FALSE(Contains(r.err, "crashed")) << Show(args, r);

  // The same file through list: of the two announced versions the later one, 5, is shown as the
  // interface version, with both named behind it.
  const std::vector<std::string> list = {"list", kUnreadable};
  const Result l = RunTool(list);
  EXPECT_EQ(l.code, 1) << Show(list, l);
  EXPECT_TRUE(Contains(l.out, ": interface version 5 (announced 2 times: 4, then 5)\n"))
      << Show(list, l);
  // A sound method is still listed after the broken records, so one bad record must not end the
  // reading.
  EXPECT_TRUE(Contains(l.out, "global method Answer as integer\n")) << Show(list, l);

  // Bytes handed to a service at such an address: the service's fault, a nil answer.
  const std::vector<std::string> call = {"call", kUnreadable, "FromNowhere"};
  const Result c = RunTool(call);
  EXPECT_EQ(c.code, 1) << Show(call, c);
  EXPECT_TRUE(Contains(c.out, "= nil\n")) << Show(call, c);
  EXPECT_TRUE(Contains(c.err, "REALBuildString: the 4 bytes at 0x10 are not readable memory"))
      << Show(call, c);
}

TEST(KorrinHostCheck, APlugInThatDoesNothing) {
  // Loading this file succeeds, so the exit code is 1 for faults and not 3 for a file that can't
  // be loaded.
  const std::vector<std::string> args = {"check", kSilent};
  const Result r = RunTool(args);
  EXPECT_EQ(r.code, 1) << Show(args, r);
  EXPECT_TRUE(Contains(r.out, "fault: announces no interface version")) << Show(args, r);
  EXPECT_TRUE(Contains(r.out, "fault: registers no class, no extension and no global method"))
      << Show(args, r);
}

// --- versions ------------------------------------------------------------------------------------

// korrin-host's own version, and the plug-in file's version resource in list and check: the
// project version on the DLL, a plain "none" for a DLL without one and for Linux modules.
TEST(KorrinHostVersions, TheToolsAndThePlugInFiles) {
  // The version is asked for alone, without a plug-in file.
  const Result v = RunTool({"--version"});
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out, std::string("korrin-host ") + KORRIN_VERSION + "\n");
  EXPECT_EQ(v.err, "");
#if defined(_WIN32)
  // KORRIN_VERSION is joined to the literals around it by the compiler, so it has to be defined as
  // a string literal and not as a bare number.
  const std::string plugin =
      kPlugin + ": version resource: FileVersion " KORRIN_VERSION ", ProductName KorrinPlugin\n";
  const std::string malformed = kMalformed + ": no version resource\n";
#else
  const std::string plugin = kPlugin + ": no version resource (Linux modules carry none)\n";
  const std::string malformed = kMalformed + ": no version resource (Linux modules carry none)\n";
#endif
  // Both commands print the same version line, so each is run on the real plug-in and on the
  // malformed one.
  for (const char* command : {"list", "check"}) {
    const std::vector<std::string> good = {command, kPlugin};
    const Result r = RunTool(good);
    EXPECT_EQ(r.code, 0) << Show(good, r);
    EXPECT_TRUE(Contains(r.out, plugin)) << Show(good, r);
    const std::vector<std::string> bad = {command, kMalformed};
    // The exit code is left unchecked for this file, since its faults set it to 1 whatever the
    // version line says.
    const Result m = RunTool(bad);
    EXPECT_TRUE(Contains(m.out, malformed)) << Show(bad, m);
  }
}

// --- call ----------------------------------------------------------------------------------------

struct CallCase {
  // Options may stand among these words too, before or after the method's name.
  std::vector<std::string> args;  // after "call PLUGIN"
  // Each of these must equal a whole line of stdout. Their order is not checked.
  std::vector<std::string> out;   // lines the output holds
};

// Runs the tool once for each case and expects success. It suits calls on the malformed plug-in
// too, because the notes about its broken records don't count against the call: the exit code
// stays 0 as long as the called method itself is sound.
void ExpectCalls(const std::string& plugin, const std::vector<CallCase>& cases) {
  for (const CallCase& c : cases) {
    std::vector<std::string> args = {"call", plugin};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = RunTool(args);
    EXPECT_EQ(r.code, 0) << Show(args, r);
    // Nothing on stderr but, for a plug-in with broken records, the note that says so.
    for (const std::string& line : Lines(r.err))
      EXPECT_EQ(line.rfind("korrin-host: note: ", 0), 0u) << Show(args, r);
    const std::vector<std::string> lines = Lines(r.out);
    for (const std::string& want : c.out) {
      // Whole lines are compared, not parts, so a result such as "= 3 (0x00000003)" can't be
      // satisfied by a longer line that happens to contain it.
      bool found = false;
      for (const std::string& line : lines) found = found || line == want;
      EXPECT_TRUE(found) << "no line " << want << "\n" << Show(args, r);
    }
  }
}

TEST(KorrinHostCall, BitOperations) {
  // Rotating the 8-bit field 0xF1, binary 11110001, left by one brings the top bit round to the
  // bottom: 11100011, or 227. Shifting -16 by -2 moves 0xFFFFFFF0 right by two places and fills
  // with zeros, giving 0x3FFFFFFC. Bits are numbered from 0, so 4, binary 100, has bit 2 set and
  // bit 1 clear. Arguments may be written in decimal, hexadecimal or binary.
  ExpectCalls(kPlugin, {
                           {{"BitwiseRotate", "0xF1", "1", "0", "8"},
                            {"BitwiseRotate(value as Integer, count as Integer, offset as Integer, "
                             "width as Integer) as Integer",
                             "= 227 (0x000000E3)"}},
                           {{"LogicalShift", "-16", "-2"}, {"= 1073741820 (0x3FFFFFFC)"}},
                           {{"bitwisenor", "12", "10"}, {"= -9 (0xFFFFFFF7)"}},
                           {{"BitIsSet", "4", "2"}, {"= true"}},
                           {{"BitIsSet", "4", "0b1"}, {"= false"}},
                           {{"BitwiseNot", "0xFFFFFFFF"}, {"= 0 (0x00000000)"}},
                           {{"BitwiseNot", "-2147483648"}, {"= 2147483647 (0x7FFFFFFF)"}},
                       });
}

// Words reach the plug-in byte for byte: empty ones, blanks, quotes, wildcards, escapes.
TEST(KorrinHostCall, StringsSurviveTheTrip) {
  // Two layers of escapes are at work: C++ turns the four backslashes into two, and the tool turns
  // those two into one byte. In the same way a\tb\x80\0 becomes five bytes, the last a NUL. The
  // bare word nil gives a nil handle, while quotes inside the word make it the three letters.
  // After "--" a word is an argument even when it looks like an option, as "--on" does here.
  ExpectCalls(kMalformed,
              {
                  {{"Echo", ""}, {"= \"\" (0 bytes, encoding 0)"}},
                  {{"Echo", " "}, {"= \" \" (1 byte, encoding 0)"}},
                  {{"Echo", "a  b"}, {"= \"a  b\" (4 bytes, encoding 0)"}},
                  {{"Echo", "*"}, {"= \"*\" (1 byte, encoding 0)"}},
                  {{"Echo", "q\"uote"}, {"= \"q\\\"uote\" (6 bytes, encoding 0)"}},
                  {{"Echo", "\\\\"}, {"= \"\\\\\" (1 byte, encoding 0)"}},
                  {{"Echo", "a\\tb\\x80\\0"}, {"= \"a\\tb\\x80\\0\" (5 bytes, encoding 0)"}},
                  {{"Echo", "nil"}, {"= nil"}},
                  {{"Echo", "\"nil\""}, {"= \"nil\" (3 bytes, encoding 0)"}},
                  {{"Echo", "\"\""}, {"= \"\" (0 bytes, encoding 0)"}},
                  {{"--encoding", "0x08000100", "Echo", "x"},
                   {"= \"x\" (1 byte, encoding 134217984 (0x08000100))"}},
                  {{"Echo", "--", "--on"}, {"= \"--on\" (4 bytes, encoding 0)"}},
              });
}

TEST(KorrinHostCall, OtherTypes) {
  // Doubles are shown with their bits because the decimal text hides differences: -0 differs from
  // 0 in the sign bit, and the bits: form carries a NaN's payload through unchanged. 0x1.8p3 is
  // 1.5 times 8, so 12. Fill returns nothing and changes its memoryblock in place, so the tool
  // prints the argument again after the call.
  ExpectCalls(
      kMalformed,
      {
          {{"Same", "-0.0"}, {"Same(x as double) as double", "= -0 (bits 0x8000000000000000)"}},
          {{"Same", "0.1"}, {"= 0.10000000000000001 (bits 0x3FB999999999999A)"}},
          {{"Same", "0x1.8p3"}, {"= 12 (bits 0x4028000000000000)"}},
          {{"Same", "-inf"}, {"= -inf (bits 0xFFF0000000000000)"}},
          {{"Same", "nan"}, {"= nan (bits 0x7FF8000000000000)"}},
          {{"Same", "bits:0x7FF8000000000123"}, {"= nan (bits 0x7FF8000000000123)"}},
          {{"Not", "true"}, {"= false"}},
          {{"Not", "0"}, {"= true"}},
          {{"Reverse", "01 02 03"}, {"= memoryblock of 3 bytes: 03 02 01"}},
          {{"Reverse", ""}, {"= memoryblock of 0 bytes"}},
          {{"Reverse", "nil"}, {"= nil"}},
          {{"Fill", "00 00", "0x41"}, {"= no result", "m is now memoryblock of 2 bytes: 41 41"}},
          {{"Twice", "21"}, {"= 42 (0x0000002A)"}},  // the first of two same overloads
          {{"Answer"}, {"= 42 (0x0000002A)"}},
      });
}

TEST(KorrinHostCall, MethodsOnAReceiver) {
  // The receiver may be given as a separate word or after an equals sign, before or after the
  // method's name, and the class may be left out. The path C:\a b\c has 8 characters once C++ has
  // read its escapes. An empty receiver gives 0 and nil gives -1, so the two stay distinct. Refs
  // returns just the number of references the receiver was made with: 1 by default, otherwise the
  // value of --refs.
  ExpectCalls(kMalformed,
              {
                  {{"folderitem.PathLength", "--on", "C:\\a b\\c"},
                   {"folderitem.PathLength as integer", "= 8 (0x00000008)"}},
                  {{"PathLength", "--on=abc"}, {"= 3 (0x00000003)"}},
                  {{"--on", "", "PathLength"}, {"= 0 (0x00000000)"}},
                  {{"PathLength", "--on", "nil"}, {"= -1 (0xFFFFFFFF)"}},
                  {{"Refs", "--on", "new"}, {"object.Refs as integer", "= 1 (0x00000001)"}},
                  {{"Refs", "--on", "string:abc", "--refs", "3"}, {"= 3 (0x00000003)"}},
                  {{"object.Refs", "--on", "Gadget:new"}, {"= 1 (0x00000001)"}},
                  {{"object.Refs", "--on", "Gadget:new", "--refs", "3"}, {"= 3 (0x00000003)"}},
                  {{"Refs", "--on", "new", "--refs", "1000000"}, {"= 1000000 (0x000F4240)"}},
              });
  // The plug-in's ReferenceCount answers one less than the references held, so 7 give 6, for a
  // class instance and a string alike.
  ExpectCalls(
      kPlugin,
      {{{"--refs", "7", "object.ReferenceCount", "--on", "TimeZone:new"}, {"= 6 (0x00000006)"}},
       {{"--refs", "7", "object.ReferenceCount", "--on", "string:abc"}, {"= 6 (0x00000006)"}}});
}

// The host's accounting after the call: a plug-in that mishandles an object is told so.
TEST(KorrinHostCall, ReportsWhatTheMethodDidWrong) {
  // Each row names a method that breaks one rule of handling objects or results, and the part of
  // the fault message that tells which rule it was.
  const struct {
    std::vector<std::string> args;
    const char* fault;
  } cases[] = {
      {{"Leak", "abc"}, "left string"},
      {{"Steal", "abc"}, "which existed before the call"},
      {{"Maybe"}, "returned the byte 2 as a boolean"},
      {{"Release", "abc"}, "which was only lent for the call"},
      {{"Missing", "1"}, "Missing(x as integer) as integer\" has no function"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"call", kMalformed};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = RunTool(args);
    // The fault decides the exit code, even where the method ran to its end.
    EXPECT_EQ(r.code, 1) << Show(args, r);
    EXPECT_TRUE(Contains(r.err, "korrin-host: fault: ")) << Show(args, r);
    EXPECT_TRUE(Contains(r.err, c.fault)) << Show(args, r);
  }
}

TEST(KorrinHostCall, ACrashIsReportedNotHung) {
  const std::vector<std::string> args = {"call", kMalformed, "Crash"};
  const Result r = RunTool(args);
  // Outside Windows only this is required of the exit code; the exact code and the crash message
  // are checked on Windows alone.
  EXPECT_NE(r.code, 0) << Show(args, r);
  // The text has to have left the process before the crash, or a reader could not see which method
  // was being called.
  EXPECT_TRUE(Contains(r.out, "Crash as integer")) << "the declaration comes out before the call";
#if defined(_WIN32)
  EXPECT_EQ(r.code, 4) << Show(args, r);
  EXPECT_TRUE(Contains(r.err, "korrin-host: the plug-in crashed during the call of Crash"))
      << Show(args, r);
  // The message ends by saying where the crash happened, here inside the plug-in's own module.
  EXPECT_TRUE(Contains(r.err, " in the plug-in)\n")) << Show(args, r);
#endif
}

TEST(KorrinHostCall, TraceShowsTheServiceCalls) {
  // The trace goes to stdout along with the result.
  const std::vector<std::string> args = {"call", "--trace", kMalformed, "Echo", "abc"};
  const Result r = RunTool(args);
  EXPECT_EQ(r.code, 0) << Show(args, r);
  // Addresses differ from run to run, so the texts are cut around them. The 3 is the byte count of
  // "abc", and the final 0 is the encoding the string was made with.
  for (const char* part : {"host: resolve \"REALBuildString\" -> 0x", "host: REALBuildString(0x",
                           ", 3) -> 0x", "host: REALGetStringEncoding(0x", ") -> 0"})
    EXPECT_TRUE(Contains(r.out, part)) << part << "\n" << Show(args, r);
}

// Everything the plug-in asked of the host, from loading on, each part under its phase.
TEST(KorrinHostCall, TraceShowsEveryPhaseFromLoadingOn) {
  // Making the receiver already runs plug-in code, the constructor of Gadget, so its requests must
  // appear under the phase before the call.
  const std::vector<std::string> args = {"call",        "--trace", kMalformed,
                                         "object.Refs", "--on",    "Gadget:new"};
  const Result r = RunTool(args);
  EXPECT_EQ(r.code, 0) << Show(args, r);
  const std::vector<std::string> lines = Lines(r.out);
  // The search only moves forward, as the lines must come in this order. Lines in between are
  // skipped, so further service calls in a phase don't break the test.
  std::size_t at = 0;
  // All elements are written as std::string, the one joined from two parts included, because a
  // braced list in a range-for needs elements of a single type.
  for (const std::string& want : {
           std::string("host: phase: loading ") + kMalformed,
           std::string("host: resolve \"RegisterPluginVersion\" -> 0x"),
           std::string("host: RegisterPluginVersion(4)"),
           std::string("host: PluginRegisterMethod(0x"),
           std::string("host: phase: making the receiver and arguments of object.Refs"),
           std::string("host: resolve \"REALGetStringEncoding\" -> 0x"),  // Gadget's constructor
           std::string("host: phase: the call of object.Refs"),
           std::string("= 1 (0x00000001)"),
       }) {
    while (at < lines.size() && lines[at].rfind(want, 0) != 0) ++at;
    ASSERT_LT(at, lines.size()) << "missing or out of order: " << want << "\n" << Show(args, r);
  }
}

// A result of hundreds of megabytes comes out whole, written as it is formatted. The sizes are
// past what a 32-bit process could hold formatted in memory; natively they only need to be large.
#if defined(_WIN32)
constexpr std::size_t kHugeBlock = 150000000, kHugeDump = 200000000;
#else
// Each byte of the block prints as three characters, so this block still makes about 15 million
// characters of output.
constexpr std::size_t kHugeBlock = 5000000, kHugeDump = 10000000;
#endif

TEST(KorrinHostCall, HugeResultsAreStreamed) {
  const std::size_t size = kHugeBlock;
  const std::vector<std::string> args = {"call", kPlugin, "CloneMemoryBlock", "01 02 03",
                                         std::to_string(size)};
  // Only the last 64 bytes of the output are kept, so the test itself doesn't hold the text in
  // memory. The total is still counted and is checked below.
  const Result r = host::RunProgramKeepingTail(host::BuiltFile(KORRIN_HOST_TOOL), args, 64);
  ASSERT_TRUE(r.started) << r.failure;
  EXPECT_EQ(r.code, 0) << Show(args, r);
  EXPECT_EQ(r.err, "") << Show(args, r);
  // The declaration and the start of the result line. It is needed only for its length, since the
  // beginning of the output is not among the bytes kept.
  const std::string head =
      "CloneMemoryBlock(s as memoryblock,len as integer) as memoryblock\n"
      "= memoryblock of " +
      std::to_string(size) + " bytes: ";
  // Two digits for each byte and a blank between neighbours make 3 * size - 1 characters, and the
  // line end adds 1. The three bytes 01 02 03 alone would give 8 and 1.
  EXPECT_EQ(r.outBytes, head.size() + 3 * size - 1 + 1) << Show(args, r);
  ASSERT_GE(r.out.size(), 10u) << Show(args, r);
  // The block is far longer than the three bytes given, and its end reads as zeros.
  EXPECT_EQ(r.out.substr(r.out.size() - 10), " 00 00 00\n") << Show(args, r);

  // One group of kHugeDump characters on one line: "41" and then the filler, which is "0" because
  // the last text is empty. With the line texts and the spacer empty too, the result has exactly
  // kHugeDump bytes.
  const std::vector<std::string> dump = {
      "call", kPlugin, "Hexstring", "A", std::to_string(kHugeDump), "1", "", "", "", ""};
  const Result d = host::RunProgramKeepingTail(host::BuiltFile(KORRIN_HOST_TOOL), dump, 64);
  ASSERT_TRUE(d.started) << d.failure;
  EXPECT_EQ(d.code, 0) << Show(dump, d);
  EXPECT_EQ(d.err, "") << Show(dump, d);
  // The last zeros, the closing quote and the byte count fit within the 64 bytes kept, so the end
  // can be compared exactly.
  const std::string end = "0000\" (" + std::to_string(kHugeDump) + " bytes, encoding 0)\n";
  ASSERT_GE(d.out.size(), end.size()) << Show(dump, d);
  EXPECT_EQ(d.out.substr(d.out.size() - end.size()), end) << Show(dump, d);
}

// --- new -----------------------------------------------------------------------------------------

TEST(KorrinHostNew, ConstructsAndReadsEveryProperty) {
  // The class is found without regard to letter case. The instance shown is that of Gadget, which
  // has 8 bytes of data, not of GADGET, which has none.
  const std::vector<std::string> args = {"new", kMalformed, "gadget"};
  const Result r = RunTool(args);
  // A property that can't be read makes the exit code 1, but the others are still read and the
  // data is still dumped.
  EXPECT_EQ(r.code, 1) << "Weight lies outside the data\n" << Show(args, r);
  // Count is the 4-byte integer at offset 0, and 07 00 00 00 in the dump is the same 7 with its
  // lowest byte first. The first text stops before the data's offset, and the Weight text before
  // the rest of its explanation.
  for (const char* line :
       {"Gadget: a new instance, 8 bytes of instance data at offset ",
        "  Count as Integer (offset 0) = 7 (0x00000007)",
        "  Weight as Double (offset 4) = unreadable: its 8 bytes at offset 4 lie outside",
        "  Label as String (no getter) = unreadable: no getter to call",
        "  data +0000: 07 00 00 00 00 00 00 00"})
    EXPECT_TRUE(Contains(r.out, line)) << line << "\n" << Show(args, r);
  // The unreadable property is named twice: in its place in the listing, and as a fault on stderr.
  EXPECT_TRUE(Contains(r.err, "Gadget.Weight: offset 4 (8 bytes) lies outside the 8 bytes"))
      << Show(args, r);
}

TEST(KorrinHostNew, EveryClassOfThePlugin) {
  Registered reg;
  for (const host::DecodedClass& c : reg.h.Classes()) {
    // An extension adds methods to a class of the host and has no instances of its own, so new
    // would refuse it with exit code 2.
    if (c.extension) continue;
    const std::vector<std::string> args = {"new", kPlugin, c.name};
    const Result r = RunTool(args);
    EXPECT_EQ(r.code, 0) << Show(args, r);
    // The text ends at the opening parenthesis, because the offset or getter and the value behind
    // it differ from property to property.
    for (const host::DecodedProperty& p : c.properties)
      EXPECT_TRUE(Contains(r.out, "  " + p.name + " as " + p.type + " (")) << Show(args, r);
  }
}

// --- the plug-in's other families, once registered
// -------------------------------------------------

TEST(KorrinHostCall, FamiliesOfThePlugin) {
  // The in-process host tells which methods are there, so a plug-in without one of these families
  // doesn't fail the test. It is skipped only when both are absent.
  Registered reg;
  if (reg.HasGlobal("Hexstring"))
    ExpectCalls(kPlugin, {{{"Hexstring", "AB", "2", "4", "", "|", " ", "."},
                           {"= \"41 42 .. ..|\" (12 bytes, encoding 0)"}}});
  // The dump before this has four groups of two characters, three blanks and one line end: 8 + 3 +
  // 1 = 12 bytes. The factorial of 20 is 2432902008176640000, which a double holds exactly, so its
  // bits can be compared too.
  if (reg.HasGlobal("Fac"))
    ExpectCalls(kPlugin, {{{"Fac", "20"}, {"= 2.43290200817664e+18 (bits 0x43C0E1B3BE415A00)"}}});
  if (!reg.HasGlobal("Hexstring") && !reg.HasGlobal("Fac")) GTEST_SKIP() << "not registered yet";
}

// --- paths ---------------------------------------------------------------------------------------

// A path any length may pass to the file system: on Windows, the \\?\ form of its absolute path.
fs::path Unlimited(const fs::path& p) {
#if defined(_WIN32)
  // The prefix turns off the system's own resolving of names, so the path has to be made absolute
  // before it is put in front.
  return fs::path(L"\\\\?\\" + fs::absolute(p).wstring());
#else
  return p;
#endif
}

#if defined(_WIN32)
// Removes the folder at a \\?\ path and everything below it; false when some of it is left.
bool RemoveWideTree(const std::wstring& top) {
  // The walk works on plain wide strings and Windows calls, and passes the prefixed name down
  // unchanged, so entries below the old length limit's reach can be removed as well.
  WIN32_FIND_DATAW found;
  const HANDLE walk = FindFirstFileW((top + L"\\*").c_str(), &found);
  // A folder that can't be listed skips the walk, and the removal at the end decides the result.
  if (walk != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // These two entries are the folder itself and its parent. Following them would send the
      // recursion round without end or out of the tree.
      if (name == L"." || name == L"..") continue;
      const std::wstring entry = top + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveWideTree(entry);
      else
        DeleteFileW(entry.c_str());
    } while (FindNextFileW(walk, &found));
    // The search handle is closed before the folder is removed, since an open one can keep the
    // folder from going away.
    FindClose(walk);
  }
  // The results of the inner removals can be ignored: whatever they leave behind keeps this folder
  // from being empty, and then its own removal fails.
  return RemoveDirectoryW(top.c_str()) != 0;
}
#endif

// Removes a folder and everything below it; true when nothing of it is left. The library's
// remove_all cannot walk a \\?\ path under Wine, so on Windows the tree is walked here.
bool RemoveTree(const fs::path& folder) {
#if defined(_WIN32)
  const std::wstring top = Unlimited(folder).wstring();
  // A path whose attributes can't be read counts as already gone, so a first run with no old
  // folder gives true.
  return GetFileAttributesW(top.c_str()) == INVALID_FILE_ATTRIBUTES || RemoveWideTree(top);
#else
  std::error_code ec;
  // This form reports through ec and doesn't throw. A folder that isn't there is no error, so the
  // result is true then.
  fs::remove_all(folder, ec);
  return !ec;
#endif
}

// A fresh folder in the temporary folder, named with letters of several scripts and a blank,
// holding a copy of the plug-in. Its scratch root is a fresh name (ScratchFile); whatever is
// there all the same is removed first, and everything below the root, however deep, when done.
struct UnicodeFolder {
  // Both paths are already set when this body runs, as their initializers come first. An exception
  // from creating or copying leaves the constructor, and gtest reports it as a failure of the
  // test.
  UnicodeFolder() {
    RemoveTree(root);
    fs::create_directories(path);
    fs::copy_file(Utf8Path(kPlugin), plugin(), fs::copy_options::overwrite_existing);
  }
  // Runs however the test leaves its scope, also after a failed assertion. What can't be removed
  // is itself a failure, so nothing stays behind unnoticed.
  ~UnicodeFolder() { EXPECT_TRUE(RemoveTree(root)) << Utf8(root); }
  // The copy keeps the built plug-in's own file name, and only the folder's name holds the unusual
  // letters.
  fs::path plugin() const { return path / fs::path(KORRIN_PLUGIN).filename(); }
  // This must stay declared before path, whose initializer reads it: members are initialized in
  // the order of their declaration.
  const fs::path root = Scratch("korrin_host_paths");
  const fs::path path = root / fs::path(u8"ünï Jürgen Ωμέγα 漢字");
};

struct PathCase {
  // Given to the tool as UTF-8, exactly as written here, without being made absolute or tidied.
  std::string path;
  // 0 for a plug-in without faults, 3 for a path that gives no loadable plug-in.
  int code;
  std::string out;  // a line stdout holds (code 0) or a part of stderr (else)
};

// Runs check on each path. The meaning of a case's text depends on its code, since the verdict of
// a good plug-in goes to stdout and the reason for a refusal to stderr.
void ExpectChecks(const std::vector<PathCase>& cases) {
  for (const PathCase& c : cases) {
    const std::vector<std::string> args = {"check", c.path};
    const Result r = RunTool(args);
    EXPECT_EQ(r.code, c.code) << Show(args, r);
    if (c.code == 0) {
      // The newline in front ties the text to the start of a line. The path must therefore come
      // out as it was given, with nothing before it.
      EXPECT_TRUE(Contains(r.out, "\n" + c.out)) << c.out << "\n" << Show(args, r);
#if defined(_WIN32)
      // The version resource is read from the same file, under the same name.
      EXPECT_TRUE(Contains(r.out, c.path + ": version resource: FileVersion ")) << c.path << "\n"
                                                                                << Show(args, r);
#endif
    } else
      EXPECT_TRUE(Contains(r.err, c.out)) << c.out << "\n" << Show(args, r);
  }
}

// Any letter, blanks, and (on Windows) every form of path the system takes reach the plug-in
// file, and come out in the output as they were given (UTF-8 when redirected).
TEST(KorrinHostPaths, AnyLettersAndEveryFormOfPath) {
  // Must outlive the runs below, as its destructor removes the folder and the copies in it.
  const UnicodeFolder folder;
  const std::string plugin = Utf8(folder.plugin());
  // A copy under a name without an extension. Windows appends .dll to such a name when it loads a
  // library, so the tool has to see to it that this very file is loaded.
  const fs::path bare = folder.path / "noext";
  fs::copy_file(Utf8Path(kPlugin), bare);
  const std::string noext = Utf8(bare);
  // The start of the verdict that follows the path. The counts after it are left open.
  const std::string verdict = ": no faults (interface version 5; ";
  // These cases hold on every platform: two names that load, one that doesn't exist and one that
  // is a folder.
  std::vector<PathCase> cases = {
      {plugin, 0, plugin + verdict},
      // A name without an extension is that file, not NAME.dll (or NAME.so).
      {noext, 0, noext + verdict},
      {Utf8(folder.path / "nothing here.dll"), 3, "there is no such file"},
      {Utf8(folder.path), 3, "it is a folder, not a plug-in"},
  };
#if defined(_WIN32)
  // The two prefixed forms need an absolute path behind them, so it is built once here.
  const std::string absolute = Utf8(fs::absolute(folder.plugin()));
  cases.insert(
      cases.end(),
      {
          {"\\\\?\\" + absolute, 0, "\\\\?\\" + absolute + verdict},
          {"\\\\.\\" + absolute, 0, "\\\\.\\" + absolute + verdict},
          {"\\\\.\\" + Utf8(fs::absolute(bare)), 0, "\\\\.\\" + Utf8(fs::absolute(bare)) + verdict},
          {"\\\\?\\" + Utf8(fs::absolute(bare)), 3,
           "Windows loads a file whose name has no extension only through "
           "a path without \\\\?\\"},
          {Utf8(folder.path) + "/" + fs::path(KORRIN_PLUGIN).string(), 0,
           Utf8(folder.path) + "/" + fs::path(KORRIN_PLUGIN).string() + verdict},
          // Windows drops a name's trailing dots: the same file...
          {plugin + ".", 0, plugin + "." + verdict},
          // ...and says so when the name without them is no file.
          {Utf8(folder.path / "gone") + ".", 3,
           "there is no such file (Windows drops the dots and blanks that "
           "end a name; a \\\\?\\ path keeps them)"},
      });
#endif
  ExpectChecks(cases);
}

// A path longer than Windows' old limit of 260 characters.
TEST(KorrinHostPaths, LongPaths) {
  const UnicodeFolder folder;
  fs::path deep = folder.path;
  // Six folders of 50 letters each, the first all a and the last all f. They make 300 characters
  // before the separators, while each name alone stays well within the limit for a single name.
  for (int i = 0; i < 6; ++i) deep /= std::string(50, static_cast<char>('a' + i));
  std::error_code ec;
  // Creating and copying go through the prefixed path, so that the test's own file calls don't
  // fail at the length limit.
  fs::create_directories(Unlimited(deep), ec);
  // Stopping here still runs the folder's destructor, which removes what was made so far.
  ASSERT_FALSE(ec) << ec.message();
  const fs::path copy = deep / fs::path(KORRIN_PLUGIN).filename();
  fs::copy_file(Utf8Path(kPlugin), Unlimited(copy), ec);
  ASSERT_FALSE(ec) << ec.message();
  // The tool gets the plain absolute path without the prefix, so coping with the length is left to
  // the tool.
  const std::string plugin = Utf8(fs::absolute(copy));
  // Makes sure the case is really past the old limit, whatever the temporary folder is called.
  ASSERT_GT(plugin.size(), 300u);
  ExpectChecks({{plugin, 0, plugin + ": no faults (interface version 5; "}});
}

// --- bad input -----------------------------------------------------------------------------------

TEST(KorrinHostBadInput, MessageAndExitCodeNeverACrash) {
  // The extension alone promises a library; the content is a line of text.
  const fs::path text = Scratch("korrin_host_test_text.dll");
  std::ofstream(text, std::ios::binary) << "not a library at all\n";
  const fs::path fakeImage = Scratch("korrin_host_test_image.dll");
  // Starts with the two letters of a Windows image and holds nothing that could be loaded, so it
  // gets past a look at the first bytes and fails in the system's loader. ELF stands in a literal
  // of its own, because its E would otherwise be read as part of the hex escape before it.
  std::ofstream(fakeImage, std::ios::binary) << "MZ\x90" << std::string(200, '\0')
                                             << "\x7f"
                                                "ELF";
  // Removed first, so that the name is sure to lead to no file.
  const fs::path missing = Scratch("korrin_host_test_missing.dll");
  fs::remove(missing);

  // The table goes from the command line to the file, then to the method, its arguments and its
  // receiver. BitVal is used for integers because it takes a single argument. Its two range rows
  // lie one past each end of 32 bits: 2147483648 and -0x80000001. The rows for --refs do the same
  // for the range 1 to 1000000.
  const struct {
    std::vector<std::string> args;
    // 2 means the command line can't be carried out as given, 3 that the file can't be used as a
    // plug-in, and 1 that the plug-in registered the method wrongly.
    int code;
    // A part of stderr. Control characters from a word appear in it as escapes, and words are
    // counted from 1 after the program's name: in call, the file, Echo and the bad text, the last
    // is word 4.
    std::string message;
  } cases[] = {
    {{}, 2, "no command"},
    {{"frob", kPlugin}, 2, "unknown command 'frob'"},
    {{"list"}, 2, "list: name the plug-in file"},
    {{"list", kPlugin, "extra"}, 2, "list takes the plug-in file alone"},
    {{"--bogus", "list", kPlugin}, 2, "unknown option --bogus"},
    {{"call", kPlugin, "BitVal", "--refs"}, 2, "--refs needs a value"},
    {{"call", kPlugin, "BitVal", "1", "--refs", "0"}, 2, "--refs takes a count"},
    {{"list", Utf8(missing)}, 3, "there is no such file"},
    {{"list", Utf8(fs::temp_directory_path())}, 3, "it is a folder, not a plug-in"},
    {{"list", Utf8(text)}, 3, "the file is not"},
    {{"check", Utf8(fakeImage)}, 3, "cannot load"},
#if defined(_WIN32)
    {{"check", Utf8(fakeImage)}, 3, ": it is not a 32-bit Windows DLL (Windows error 193)"},
    {{"list", host::BuiltFile(KORRIN_FAILING_PLUGIN)},
     3,
     ": its initialisation failed (DllMain returned false) (Windows error 1114)"},
    {{"list", host::BuiltFile(KORRIN_NEEDY_PLUGIN)},
     3,
     ": a DLL it needs is missing: libkorrin_dependency.dll (Windows error 126)"},
#endif
    {{"list", kEntryless}, 3, "exports no REALPluginMain: not a plug-in"},
    {{"call", kPlugin}, 2, "call: name the method"},
    {{"call", kPlugin, "Nope"}, 2, "no global method named Nope is registered"},
    {{"call", kPlugin, "BitVal"}, 2, "BitVal takes 1 argument, not 0"},
    {{"call", kPlugin, "BitVal", "1", "2"}, 2, "BitVal takes 1 argument, not 2"},
    {{"call", kPlugin, "BitVal", "x"}, 2, "'x' is not an integer"},
    {{"call", kPlugin, "BitVal", "2147483648"}, 2, "out of range"},
    {{"call", kPlugin, "BitVal", "-0x80000001"}, 2, "out of range"},
    {{"call", kPlugin, "BitVal", ""}, 2, "has no digits"},
    {{"call", kPlugin, "BitVal", "1", "--on", "x"},
     2,
     "no class or extension has a method named BitVal"},
    {{"call", kMalformed, "Same", "1e999"}, 2, "outside the range of a double"},
    {{"call", kMalformed, "Echo", "a\\q"}, 2, "unknown escape \\q"},
    {{"call", kMalformed, "Reverse", "0g"}, 2, "'g' is not a hex digit"},
    {{"call", kMalformed, "Reverse", "123"}, 2, "a byte is two hex digits"},
    {{"call", kMalformed, "Not", "maybe"}, 2, "is not a boolean"},
    // Registered wrongly: the plug-in's fault, named.
    {{"call", kMalformed, "Weigh", "1"},
     1,
     "fault: during REALPluginMain: PluginRegisterMethod 4: unknown type 'ounce' in \"Weigh(x as "
     "ounce) as integer\""},
    {{"call", kMalformed, "Broken", "1"},
     1,
     "expected ',' or ')' after parameter 'x' in \"Broken(x as integer\"\nkorrin-host: Broken is "
     "registered wrongly: korrin-host cannot call it"},
    {{"call", kMalformed, "PathLength"}, 2, "give its receiver with --on"},
    {{"call", kMalformed, "folderitem.PathLength"}, 2, "give its receiver with --on"},
    {{"call", kMalformed, "window.PathLength", "--on", "x"},
     2,
     "no class or extension named window"},
    {{"call", kMalformed, "Refs", "--on", "integer:5"}, 2, "--on: "},
    {{"new", kMalformed}, 2, "new: name the class"},
    {{"new", kMalformed, "Nope"}, 2, "no class named Nope is registered; classes: GADGET, Gadget"},
    {{"new", kMalformed, "folderitem"}, 2, "folderitem is a class extension"},
    {{"new", kPlugin, "Gadget"}, 2, "no class named Gadget is registered"},
    {{"list", kPlugin, "--on", "x"}, 2, "--on belongs to call"},
    {{"--version", "extra"}, 2, "--version stands alone: it takes nothing else, not 'extra'"},
    {{"--version", "--help"}, 2, "--version stands alone: it takes nothing else, not '--help'"},
    {{"list", kPlugin, "--version"},
     2,
     "--version stands alone: it takes nothing else, not 'list'"},
    {{"--version", "--version"}, 2, "--version is given twice"},
    {{"call", kMalformed, "Refs", "--on", "new", "--on=nil"},
     2,
     "--on is given twice, as 'new' and as 'nil': give it once"},
    {{"--trace", "list", kPlugin, "--trace"}, 2, "--trace is given twice"},
    {{"-h", "--help"}, 2, "--help is given twice"},
    {{"call", kPlugin, "BitVal", "1", "--refs", "2", "--refs", "3"},
     2,
     "--refs is given twice, as '2' and as '3'"},
    {{"call", kPlugin, "BitVal", "1", "--refs", "-1"},
     2,
     "--refs takes a count of references from 1 to 1000000, not '-1'"},
    {{"call", kPlugin, "BitVal", "1", "--refs", "1000001"},
     2,
     "--refs takes a count of references from 1 to 1000000, not '1000001'"},
    {{"call", kPlugin, ".Fac", "5"}, 2, "'.Fac' names no class before the dot"},
    {{"call", kPlugin, ".", "5"}, 2, "'.' names no method"},
    {{"call", kMalformed, "Reverse", "::"}, 2, "'::' holds separators but no hex bytes"},
    {{"call", kMalformed, "Reverse", " "}, 2, "' ' holds separators but no hex bytes"},
    {{"call", kMalformed, "Echo", "a\nb"},
     2,
     "word 4 of the command line, 'a\\nb', holds a control character"},
    {{"call", kMalformed, "Echo", "tab\there"}, 2, "'tab\\there', holds a control character"},
    {{"call", kMalformed, "Echo", std::string("\x7f")}, 2, "'\\x7F', holds a control character"},
    {{"list", "plug\rin.dll"}, 2, "'plug\\rin.dll', holds a control character"},
  };
  // Only checks that let the test go on are used in this loop, so the scratch files are removed
  // after it even when a case fails.
  for (const auto& c : cases) {
    const Result r = RunTool(c.args);
    EXPECT_EQ(r.code, c.code) << Show(c.args, r);
    EXPECT_TRUE(Contains(r.err, "korrin-host: ")) << Show(c.args, r);
    EXPECT_TRUE(Contains(r.err, c.message)) << c.message << "\n" << Show(c.args, r);
    // One message, whatever the words held: every line is korrin-host's own, with its prefix.
    for (const std::string& line : Lines(r.err))
      EXPECT_TRUE(line.rfind("korrin-host: ", 0) == 0) << line << "\n" << Show(c.args, r);
  }
  fs::remove(text);
  fs::remove(fakeImage);
}

TEST(KorrinHostHelp, DescribesTheCommandsAndTypes) {
  // Help that was asked for is a success: it goes to stdout, and stderr stays empty.
  const Result r = RunTool({"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  // Some texts contain a line break, so they also fix where the help wraps, and rewording or
  // rewrapping those lines means changing them here. The range given for --refs is the one the
  // bad-input cases test at its ends.
  for (const char* part :
       {"korrin-host list PLUGIN", "korrin-host call PLUGIN NAME [ARG...]",
        "korrin-host new PLUGIN CLASS", "korrin-host check PLUGIN", "--on WORD", "integer",
        "double", "string", "memoryblock", "folderitem", "exit codes",
        "--refs N          every object made for an argument or receiver holds N references,\n"
        "                    1 to 1000000 (default 1)",
        "output redirected to a file\nor a pipe is UTF-8", "5 korrin-host\nitself crashed",
        "boolean       true  false  1  0", "-h", "--NAME=VALUE"})
    EXPECT_TRUE(Contains(r.out, part)) << part;
}

}  // namespace
