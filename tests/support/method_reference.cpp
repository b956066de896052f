#include "tests/support/method_reference.h"

#include <optional>
#include <sstream>
#include <string_view>

namespace host::method_reference {
namespace {

// A backticked text that ends the heading and holds no backtick itself.
std::optional<std::string> Backticked(std::string_view text) {
  if (text.size() < 3 || text.front() != '`' || text.back() != '`') return std::nullopt;
  const std::string_view inner = text.substr(1, text.size() - 2);
  if (inner.find('`') != std::string_view::npos) return std::nullopt;
  return std::string(inner);
}

// The item of an entry heading (the text after "### "), or nothing when it has none of the
// three forms.
std::optional<Item> HeadingItem(std::string_view heading) {
  if (std::optional<std::string> text = Backticked(heading)) return Item{"", "global", *text};
  for (const std::string_view kind : {"method", "property"}) {
    std::string marker = " ";
    marker += kind;
    marker += " `";
    const std::size_t at = heading.find(marker);
    if (at == std::string_view::npos || at == 0) continue;
    const std::string_view owner = heading.substr(0, at);
    if (owner.find_first_of(" `") != std::string_view::npos) continue;
    if (std::optional<std::string> text = Backticked(heading.substr(at + marker.size() - 1))) {
      return Item{std::string(owner), std::string(kind), *text};
    }
  }
  return std::nullopt;
}

}  // namespace

std::string Describe(const Item& item) {
  if (item.kind == "global") return "global method `" + item.text + "`";
  return item.owner + " " + item.kind + " `" + item.text + "`";
}

std::string AtLine(int line, const std::string& message) {
  return "line " + std::to_string(line) + ": " + message;
}

Reference Parse(const std::string& text) {
  Reference ref;
  std::istringstream in(text);
  enum class Fence { None, Console, Other } fence = Fence::None;
  bool varies = false;
  int fenceLine = 0, number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (fence != Fence::None) {
      if (line.starts_with("```")) {
        if (line != "```")
          ref.faults.push_back(AtLine(number, "a fence closed with more than ```"));
        fence = Fence::None;
      } else if (fence == Fence::Console) {
        std::vector<Example>& examples = ref.entries.back().examples;
        if (line.starts_with("$ ")) {
          examples.push_back(Example{number, line.substr(2), {}, varies});
        } else if (examples.empty() || examples.back().line < fenceLine) {
          ref.faults.push_back(AtLine(number, "output before the block's first \"$ \" command"));
        } else {
          examples.back().output.push_back(line);
        }
      }
      continue;
    }
    if (line.starts_with("```")) {
      const std::string info = line.substr(3);
      fenceLine = number;
      fence = Fence::Other;
      if (info.starts_with("console")) {
        varies = info == "console varies";
        if (info != "console" && !varies) {
          ref.faults.push_back(AtLine(number,
                                      "a console block other than ```console or "
                                      "```console varies: " +
                                          line));
        } else if (ref.entries.empty()) {
          ref.faults.push_back(AtLine(number, "an example before the first entry"));
        } else {
          fence = Fence::Console;
        }
      }
      continue;
    }
    if (line.starts_with("### ")) {
      if (std::optional<Item> item = HeadingItem(std::string_view(line).substr(4))) {
        ref.entries.push_back(Entry{number, *item, {}});
      } else {
        ref.faults.push_back(AtLine(number, "a level-3 heading that is no entry: " + line));
      }
    }
  }
  if (fence != Fence::None) ref.faults.push_back(AtLine(fenceLine, "a block that is never closed"));
  return ref;
}

}  // namespace host::method_reference
