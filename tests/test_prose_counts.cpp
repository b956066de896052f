// The documents against the plug-in and against each other: the counts they state in prose
// ("48 global methods", "1 class, 2 extensions") against what the plug-in registers, the
// README's list of the methods against the registered ones, and every link between the
// documents against the file and heading it names, so that a method added, renamed or removed
// can't leave a document behind. A failure names the file and the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/testing.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/utf8_path.h"

namespace {

// The documents, relative to the source tree.
const char* const kDocuments[] = {"README.md", "docs/install.txt", "docs/methods.md",
                                  "docs/korrin-host.md", "docs/development.md"};

std::string Read(const std::string& path) {
  std::ifstream in(host::Utf8Path(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A document of the source tree, by its path relative to the tree.
std::string ReadDocument(const std::string& document) {
  return Read(std::string(KORRIN_SOURCE_DIR) + "/" + document);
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
    const std::string text = ReadDocument(document);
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

// ---- Links and the README's list of the methods ----------------------------------------------

// The Markdown pages, whose links are checked.
const char* const kPages[] = {"README.md", "CHANGELOG.md", "docs/methods.md", "docs/korrin-host.md",
                              "docs/development.md"};

// The anchor a heading's text gets, as the usual Markdown renderers make it: lower case, every
// character but letters, digits, blanks, '-' and '_' dropped, blanks made '-'.
std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (const char c : heading) {
    if (c >= 'A' && c <= 'Z') {
      anchor += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80) {
      anchor += c;
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

// A page's lines outside fenced code blocks, each with its number.
std::vector<std::pair<int, std::string>> ProseLines(const std::string& text) {
  std::vector<std::pair<int, std::string>> lines;
  bool fenced = false;
  int number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    ++number;
    if (line.find("```") != std::string::npos && line.find_first_not_of(' ') == line.find("```")) {
      fenced = !fenced;
    } else if (!fenced) {
      lines.emplace_back(number, line);
    }
    start = end + 1;
  }
  return lines;
}

// The anchors of a page's headings; a heading's second use gets "-1", its third "-2".
std::set<std::string> Anchors(const std::string& text) {
  std::set<std::string> anchors;
  std::map<std::string, int> uses;
  for (const auto& [number, line] : ProseLines(text)) {
    const std::size_t hashes = line.find_first_not_of('#');
    if (hashes == 0 || hashes == std::string::npos || line[hashes] != ' ') continue;
    const std::string anchor = Anchor(line.substr(hashes + 1));
    const int before = uses[anchor]++;
    anchors.insert(before == 0 ? anchor : anchor + "-" + std::to_string(before));
  }
  return anchors;
}

// One link of a page: [TEXT](TARGET), TARGET relative to the page's folder.
struct Link {
  int line;
  std::string text, target;
};

std::vector<Link> Links(const std::string& text) {
  static const std::regex link(R"(\[([^\]]*)\]\(([^)\s]+)\))");
  std::vector<Link> links;
  for (const auto& [number, line] : ProseLines(text)) {
    for (auto m = std::sregex_iterator(line.begin(), line.end(), link); m != std::sregex_iterator();
         ++m) {
      links.push_back({number, (*m)[1].str(), (*m)[2].str()});
    }
  }
  return links;
}

// The page a link names, relative to the tree: "docs/" + "../README.md" is "README.md".
std::string Resolve(const std::string& page, const std::string& file) {
  std::string folder = page.substr(0, page.rfind('/') + 1);
  std::string rest = file;
  while (rest.starts_with("../") && !folder.empty()) {
    const std::size_t parent = folder.rfind('/', folder.size() - 2);  // npos: the tree's top
    folder.erase(parent == std::string::npos ? 0 : parent + 1);
    rest.erase(0, 3);
  }
  return folder + rest;
}

TEST(Documents, EveryLinkFindsItsFileAndHeading) {
  std::size_t checked = 0;
  for (const char* page : kPages) {
    const std::string text = ReadDocument(page);
    ASSERT_FALSE(text.empty()) << page << " is missing or empty";
    for (const Link& link : Links(text)) {
      if (link.target.find("://") != std::string::npos) continue;
      const std::size_t hash = link.target.find('#');
      const std::string file = link.target.substr(0, hash);
      const std::string target = file.empty() ? page : Resolve(page, file);
      const std::string linked = ReadDocument(target);
      const std::string where = std::string(page) + ":" + std::to_string(link.line) + ": ";
      EXPECT_FALSE(linked.empty())
          << where << "links to " << link.target << ", which is missing or empty";
      ++checked;
      if (hash == std::string::npos || linked.empty()) continue;
      const std::string anchor = link.target.substr(hash + 1);
      EXPECT_TRUE(Anchors(linked).count(anchor))
          << where << "links to " << link.target << ": " << target << " has no heading #" << anchor;
    }
  }
  EXPECT_GT(checked, 0u) << "no link found: has the form changed?";
}

// The README's list: for every global method, every method of a class or extension and every
// property, a line "- [`DECLARATION`](docs/methods.md#ANCHOR)" whose anchor is its reference
// entry.
TEST(Documents, TheReadmeListsEverythingRegistered) {
  host::Host h;
  host::LoadPluginFile(h);
  std::map<std::string, std::string> listed;  // anchor -> declaration shown
  for (const Link& link : Links(ReadDocument("README.md"))) {
    if (link.target.starts_with("docs/methods.md#")) {
      listed[link.target.substr(16)] = link.text;
    }
  }
  std::vector<std::pair<std::string, std::string>> items;  // the entry's heading, declaration
  for (const host::DecodedMethod& m : h.GlobalMethods()) {
    items.emplace_back("`" + m.declaration + "`", m.declaration);
  }
  for (const host::DecodedClass& c : h.Classes()) {
    for (const host::DecodedMethod& m : c.methods) {
      items.emplace_back(c.name + " method `" + m.declaration + "`", m.declaration);
    }
    for (const host::DecodedProperty& p : c.properties) {
      const std::string declaration = p.name + " as " + p.type;
      items.emplace_back(c.name + " property `" + declaration + "`", declaration);
    }
  }
  ASSERT_FALSE(items.empty()) << "the plug-in registered nothing";
  for (const auto& [heading, declaration] : items) {
    const auto line = listed.find(Anchor(heading));
    if (line == listed.end()) {
      ADD_FAILURE() << "README.md: no line for the registered "
                    << (heading.starts_with("`") ? "global method " : "") << heading
                    << " (a line \"- [`" << declaration << "`](docs/methods.md#" << Anchor(heading)
                    << "): ...\" under its family)";
    } else {
      EXPECT_EQ(line->second, "`" + declaration + "`")
          << "README.md: the line for " << heading << " shows another declaration";
    }
  }
}

// The reading itself, on made-up pages.
TEST(Documents, ReadsAnchorsAndLinksAsARendererDoes) {
  EXPECT_EQ(Anchor("`Hexstring(a as string,b as integer) as string`"),
            "hexstringa-as-stringb-as-integer-as-string");
  EXPECT_EQ(Anchor("folderitem method `Root as folderitem`"),
            "folderitem-method-root-as-folderitem");
  EXPECT_EQ(Anchors("# A\n## Notes\n```\n## not a heading\n```\n### Notes\n#no\n"),
            (std::set<std::string>{"a", "notes", "notes-1"}));
  const std::vector<Link> links = Links("see [x](a.md#b) and [y](#c)\n```\n[z](d.md)\n```\n");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].target, "a.md#b");
  EXPECT_EQ(links[1].line, 1);
  EXPECT_EQ(Resolve("docs/methods.md", "../README.md"), "README.md");
  EXPECT_EQ(Resolve("docs/methods.md", "korrin-host.md"), "docs/korrin-host.md");
  EXPECT_EQ(Resolve("README.md", "docs/methods.md"), "docs/methods.md");
  EXPECT_EQ(Resolve("a/b/c.md", "../../d.md"), "d.md");
}

}  // namespace
