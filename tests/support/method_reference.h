// docs/methods.md, the method reference, read by its conventions.
//
// The reference marks its entries with level-3 headings of three forms, and uses level-3
// headings for nothing else:
//   ### `DECLARATION`                  a global method
//   ### CLASS method `DECLARATION`     a method of a class or class extension
//   ### CLASS property `NAME as TYPE`  a property of a class
// Each entry's examples are ```console blocks (or ```console varies blocks, whose "= " result
// lines may differ from run to run) of "$ COMMAND" lines, each followed by what the command
// printed.
#pragma once

#include <compare>
#include <string>
#include <vector>

namespace host::method_reference {

// Something the plug-in registers, as the reference names it.
struct Item {
  std::string owner;  // the class; empty for a global method
  std::string kind;   // "global", "method" or "property"
  std::string text;   // the declaration, or "NAME as TYPE" for a property
  friend auto operator<=>(const Item&, const Item&) = default;
};

// "global method `...`", "CLASS method `...`", "CLASS property `...`".
std::string Describe(const Item& item);

struct Example {
  int line = 0;         // of its "$ " line
  std::string command;  // after "$ "
  std::vector<std::string> output;
  bool varies = false;  // from a ```console varies block
};

struct Entry {
  int line = 0;
  Item item;
  std::vector<Example> examples;
};

struct Reference {
  std::vector<Entry> entries;
  std::vector<std::string> faults;  // "line N: ..." for every line that breaks a convention
};

// The entries of a reference's text, and every line that breaks its conventions.
Reference Parse(const std::string& text);

// "line N: message", the form in which every fault of the reference names its place.
std::string AtLine(int line, const std::string& message);

}  // namespace host::method_reference
