// Showing values: results, arguments and properties as korrin-host prints them, so that nothing
// about them is hidden. One formatter, ShowValue, writes every form piece by piece into a sink;
// the string forms below are that formatter writing into a string.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/standin_host.h"
#include "output.h"

namespace tool {

std::string FormatInteger(std::int32_t value);  // 227 (0x000000E3)
std::string FormatDouble(double value);         // 0.10000000000000001 (bits 0x3FB999999999999A)
std::string FormatBoolean(bool value);          // true / false
std::string FormatHexBytes(std::string_view bytes);  // 41 42 43

// Where shown text goes, piece by piece.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void Write(std::string_view text) = 0;
};

// "AB" (2 bytes, encoding 0): the bytes escaped as host/text.h escapes them (the escapes a
// string argument reads back), then the length and the encoding code.
void ShowText(TextSink& out, std::string_view bytes, std::int32_t encoding);
// memoryblock of 2 bytes: 41 42
void ShowBlock(TextSink& out, std::string_view bytes);
// What a value holds, in the forms above (objects read from the host); a string or memory block
// of any size the host could make is written whole, a chunk at a time, never formatted in
// memory first.
void ShowValue(TextSink& out, const host::Host& h, const host::Value& value);

// The same, as text.
std::string FormatText(std::string_view bytes, std::int32_t encoding);
std::string FormatBlock(std::string_view bytes);
std::string DescribeValue(const host::Host& h, const host::Value& value);
// The same, to stdout or stderr (output.h's WriteBytes).
void WriteValue(std::FILE* stream, const host::Host& h, const host::Value& value);

}  // namespace tool
