// Text shown to a person by the host side (the stand-in host, korrin-host, the soak, the
// tests): one escaping convention for bytes, plurals and the placeholder for a missing name;
// and the one quoting of a word for a Windows command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace host {

// Appends `bytes` as a person reads them, in the form korrin-host's text arguments read back:
// printable ASCII as it is, `"` and `\` escaped, CR, LF, tab and NUL as \r \n \t \0, every
// other byte as \x and two upper-case hex digits.
void AppendEscaped(std::string& out, std::string_view bytes);

// `bytes` escaped as AppendEscaped does, without quotes.
std::string Escaped(std::string_view bytes);

// `bytes` escaped and in double quotes; with more than `max` bytes, the first `max` and "...".
std::string Quoted(std::string_view bytes, std::size_t max = std::string_view::npos);

// "1 byte", "0 bytes", "3 bytes": `n` and the word for that count.
std::string Plural(std::size_t n, const char* one, const char* many);

// The escaped name, or "(no name)" for an empty one.
std::string NameOrPlaceholder(std::string_view name);

// The digits the host side writes hex in: upper case, everywhere (escapes, addresses, bits).
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// "0x" and `value` in hex, at least `width` digits: Hex(0x1A2B) "0x1A2B", Hex(42, 8)
// "0x0000002A". Addresses, offsets and bit patterns in messages are written with it.
std::string Hex(std::uint64_t value, int width = 1);

// The parts one after another, built by appending. Where GCC 12 misjudges "literal" +
// std::string at -O3 (a false -Wrestrict warning; whether it does depends on what it inlines),
// the message is written Concat({"literal", text, ...}) instead.
std::string Concat(std::initializer_list<std::string_view> parts);

// One word of a Windows command line, quoted so that the C runtime's parser (and
// CommandLineToArgvW) reads it back as it was: as it is when it is not empty and holds no blank
// or quote; else in quotes, each quote escaped with a backslash and the backslashes before a
// quote or the closing quote doubled. UTF-8 in, UTF-8 out (the characters that matter are ASCII).
std::string CommandLineWord(std::string_view word);

}  // namespace host
