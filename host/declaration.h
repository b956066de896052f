// Parser for the method declarations a plug-in registers, as the host reads them:
//   Name
//   Name as Type
//   Name(p as T, q as U) as Result
//   Name() as Result
// Whitespace between tokens is free (none is needed after a comma or around parentheses).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

struct Declaration {
  std::string name;                                         // as written
  std::vector<std::pair<std::string, std::string>> params;  // (name as written, type lower-cased)
  std::string result;                                       // lower-cased; "" when there is none
};

// Returns nullopt for text outside the grammar and, when `why` is given, says why.
std::optional<Declaration> ParseDeclaration(std::string_view text, std::string* why = nullptr);

// Whether the lower-cased name is one of the host's own types (declared_types.h).
bool IsKnownType(std::string_view lowerCasedType);

std::string ToLower(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace host
