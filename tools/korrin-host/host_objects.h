// Making the host's objects for a call: the value a word stands for as an argument of a declared
// type, made in the stand-in host as the host would hold it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/standin_host.h"

namespace tool {

struct ArgumentOptions {
  int refs = 1;               // references every object made for an argument holds
  std::int32_t encoding = 0;  // encoding code of every string made for an argument
};

// Makes the value a word stands for as an argument of the declared type (lower-cased): a number,
// or a host object made for the call. Types are the host's and the plug-in's own classes (whose
// word is nil or new). An "object" takes nil, new (a plain object) or KIND:WORD with KIND any
// other type, for example string:abc or folderitem:C:\.
std::optional<host::Value> MakeValue(host::Host& h, std::string_view type, std::string_view word,
                                     const ArgumentOptions& options, std::string* why);

// Whether MakeValue would make a value of `word`, and if not why, without making anything: no
// object is made and no constructor runs.
bool WordFits(host::Host& h, std::string_view type, std::string_view word, std::string* why);

}  // namespace tool
