// Reading korrin-host's words: how a command-line word becomes a value of a declared type.
//
// Every parser takes the word exactly as the program received it and either gives the value
// or says, in `why`, what is wrong with the word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tool {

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

}  // namespace tool
