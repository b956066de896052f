// A small JSON reader for the tests of korrin-host's reports: the whole of RFC 8259's grammar,
// numbers kept as doubles, strings as UTF-8 (\u escapes of the BMP and surrogate pairs).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct JsonValue {
  enum Kind { Null, Boolean, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;                            // Array
  std::vector<std::pair<std::string, JsonValue>> members;  // Object, in order

  // The member of that name (nullptr when there is none, or this is no object).
  const JsonValue* Find(const std::string& name) const;
};

// The document, or nothing (and where it went wrong, in `why`) when it isn't JSON.
std::optional<JsonValue> ParseJson(const std::string& text, std::string* why);

}  // namespace host
