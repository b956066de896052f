// The declaration parser (host/declaration): every form a plug-in may register, the declared
// types as the host names them, and the texts it refuses.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/declaration.h"

namespace {

// Feeds host::ParseDeclaration a table of texts and compares what comes back with the expected
// name, parameters and result type. Names keep the case they were written in, while types come
// back in lower case: "bitNumber as Integer" yields {"bitNumber", "integer"}. For a refused text
// the optional is empty and the reason is in the string passed by pointer.
TEST(DeclarationGrammar, ParsesEveryFormAndRefusesTheRest) {
  // An empty result stands for a declaration without a return type; in a refused row only text and
  // parses are looked at.
  struct Case {
    const char* text;
    bool parses;
    const char* name;
    std::vector<std::pair<std::string, std::string>> params;
    const char* result;
  };
  // Accepted rows cover absent and empty parentheses, commas without a space, and extra blanks
  // with mixed-case keywords. Among the refused ones, x and X clash because parameter names are
  // compared without regard to case.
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
    // ASSERT leaves the test at the first disagreement, so below this line d is empty exactly when
    // a refusal was expected.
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

}  // namespace
