// The counts the documents state in prose ("48 global methods", "1 class, 2 extensions")
// against what the plug-in registers, so that a method added or removed can't leave a
// document behind. A failure names the file and the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "host/testing.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/utf8_path.h"

namespace {

// The documents, relative to the source tree.
const char* const kDocuments[] = {"README.md", "docs/install.txt", "docs/methods.md"};

std::string Read(const std::string& path) {
  std::ifstream in(host::Utf8Path(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One kind of count a document states: a number, then its noun (a line break may fall between).
struct Counted {
  const char* singular;
  const char* plural;
  std::size_t registered;
};

// What a document says at one place: "FILE:LINE: ..." when it disagrees, "" when it agrees.
struct Statement {
  std::string wrong;
};

// Every "N NOUN" that `text` states of `counted`.
std::vector<Statement> Statements(const std::string& file, const std::string& text,
                                  const Counted& counted) {
  const std::string singular = counted.singular, plural = counted.plural;
  const std::regex phrase("\\b([0-9]+)\\s+(" + plural + "|" + singular + ")\\b");
  const std::string right =
      std::to_string(counted.registered) + " " + (counted.registered == 1 ? singular : plural);
  std::vector<Statement> found;
  for (auto m = std::sregex_iterator(text.begin(), text.end(), phrase); m != std::sregex_iterator();
       ++m) {
    const std::string said = (*m)[1].str() + " " + (*m)[2].str();
    if (said == right) {
      found.push_back({});
      continue;
    }
    const auto start = text.begin() + m->position();
    const auto line = 1 + std::count(text.begin(), start, '\n');
    found.push_back({file + ":" + std::to_string(line) + ": says \"" + said +
                     "\"; the plug-in registers " + right});
  }
  return found;
}

// The places where `text` disagrees with `counted`.
std::vector<std::string> Disagreements(const std::string& file, const std::string& text,
                                       const Counted& counted) {
  std::vector<std::string> wrong;
  for (const Statement& s : Statements(file, text, counted)) {
    if (!s.wrong.empty()) wrong.push_back(s.wrong);
  }
  return wrong;
}

TEST(ProseCounts, EveryDocumentStatesWhatThePlugInRegisters) {
  host::Host h;
  host::LoadPluginFile(h);
  std::size_t classes = 0, extensions = 0;
  for (const host::DecodedClass& c : h.Classes()) ++(c.extension ? extensions : classes);
  const Counted counts[] = {
      {"global method", "global methods", h.GlobalMethods().size()},
      {"class", "classes", classes},
      {"extension", "extensions", extensions},
  };
  std::size_t stated = 0;
  for (const char* document : kDocuments) {
    const std::string text = Read(std::string(KORRIN_SOURCE_DIR) + "/" + document);
    ASSERT_FALSE(text.empty()) << document << " is missing or empty";
    for (const Counted& counted : counts) {
      for (const Statement& s : Statements(document, text, counted)) {
        EXPECT_TRUE(s.wrong.empty()) << s.wrong;
        ++stated;
      }
    }
  }
  EXPECT_GT(stated, 0u) << "no count found: has the wording changed?";
}

// The reading itself, on made-up documents.
TEST(ProseCounts, FindsACountSplitAcrossLinesAndAWrongNumberOrNoun) {
  const Counted globals{"global method", "global methods", 48};
  EXPECT_TRUE(Disagreements("f", "the 48 global methods; 48\nglobal methods", globals).empty());
  EXPECT_EQ(Statements("f", "the 48 global methods; 48\nglobal methods", globals).size(), 2u);
  EXPECT_EQ(Disagreements("f", "one\nthe 47\nglobal methods", globals),
            std::vector<std::string>{
                "f:2: says \"47 global methods\"; the plug-in registers 48 global methods"});
  const Counted one{"class", "classes", 1};
  EXPECT_EQ(Disagreements("f", "1 classes", one),
            std::vector<std::string>{"f:1: says \"1 classes\"; the plug-in registers 1 class"});
  EXPECT_TRUE(Disagreements("f", "1 class, subclasses 2", one).empty());
}

}  // namespace
