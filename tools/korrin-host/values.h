// korrin-host's values: how a command-line word becomes an argument of a declared type, and how
// a result is shown so that nothing about it is hidden.
//
// Every parser takes the word exactly as the program received it and either gives the value
// or says, in `why`, what is wrong with the word.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "host/standin_host.h"

namespace tool {

// --- words to values ----------------------------------------------------------------------------

// Decimal (-2147483648 to 2147483647), or 0x / &h hex and 0b / &b binary naming the 32 bits
// (0x80000000 to 0xFFFFFFFF are the negative numbers); a sign may precede any of them.
std::optional<std::int32_t> ParseInteger(std::string_view word, std::string* why);

// Decimal with an optional exponent, C hex-float (0x1.8p3), nan, inf, infinity (any case, any
// sign, -0.0 included), or bits:0x followed by the 16 hex digits of the IEEE 754 pattern.
// A decimal that is too large or too small for a double is refused, not rounded to inf or 0.
std::optional<double> ParseDouble(std::string_view word, std::string* why);

// true / false / 1 / 0, any case.
std::optional<bool> ParseBoolean(std::string_view word, std::string* why);

// A string's bytes: the word with C escapes (\r \n \t \0 \\ \" and \xHH) replaced. A word that
// starts and ends with a double quote stands for the text between them, so "nil" (quotes
// included in the word) is the three letters and "" the empty text.
std::optional<std::string> ParseText(std::string_view word, std::string* why);

// A memory block's bytes: pairs of hex digits, optionally separated by blanks, ':', '-' or ','.
std::optional<std::string> ParseHexBytes(std::string_view word, std::string* why);

// The word that stands for a nil handle of any type.
bool IsNil(std::string_view word);

// A path as given, no escapes, except that a word in double quotes stands for the text between.
std::string Unquote(std::string_view word);

// --- values to text -----------------------------------------------------------------------------

std::string FormatInteger(std::int32_t value);   // 227 (0x000000E3)
std::string FormatDouble(double value);          // 0.10000000000000001 (bits 0x3FB999999999999A)
std::string FormatBoolean(bool value);           // true / false
std::string QuoteBytes(std::string_view bytes);  // "a\tb\x80" with escapes that ParseText reads
std::string FormatHexBytes(std::string_view bytes);  // 41 42 43
std::string FormatText(std::string_view bytes,
                       std::int32_t encoding);    // "AB" (2 bytes, encoding 0)
std::string FormatBlock(std::string_view bytes);  // memoryblock of 2 bytes: 41 42

// --- host values --------------------------------------------------------------------------------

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

// What a value holds, in the forms above; objects are read from the host.
std::string DescribeValue(const host::Host& h, const host::Value& value);
// The same text written to `out` piece by piece, so that a string or memory block of any size
// the host could make is shown whole without being formatted in memory first.
void WriteValue(std::FILE* out, const host::Host& h, const host::Value& value);

}  // namespace tool
