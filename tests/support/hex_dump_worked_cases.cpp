#include "tests/support/hex_dump_worked_cases.h"

#include "host/text.h"

namespace korrin {
namespace {

using namespace std::string_view_literals;

// Bytes of each text shown before "...".
constexpr std::size_t kShownBytes = 40;

constexpr HexDumpWorkedCase kWorkedCases[] = {
    // four digits fill exactly one line: no filler
    {{"AB", 2, 2, "", "|", " ", "."}, "41 42|"},
    // the last line is filled with whole groups of filler
    {{"AB", 2, 4, "", "|", " ", "."}, "41 42 .. ..|"},
    // an empty filler reads like bytes of value 0
    {{"Hello", 2, 4, "", "\r", " ", ""}, "48 65 6C 6C\r6F 00 00 00\r"},
    {{"Hello", 2, 4, "> ", "<", "-", "xy"}, "> 48-65-6C-6C<> 6F-xy-xy-xy<"},
    // odd groups split bytes; the filler run starts right after the last digit
    {{"Hello", 3, 2, "[", "]", " ", "ab"}, "[486 56C][6C6 Fab]"},
    {{"\x00\x7F\x80\xFF"sv, 2, 2, "", ";", " ", ""}, "00 7F;80 FF;"},
    {{"ABC", 1, 4, "", "", "", ""}, "41424300"},
    // one group a line: no spacer
    {{"ABC", 4, 1, "<", ">", "X", "_"}, "<4142><43__>"},
    {{"A", 5, 1, "", "", "", "123"}, "41123"},
    {{"Hi", 4, 2, "", "", "-", "*"}, "4869-****"},
    // a line ends exactly on the last digit: no empty line after it
    {{"ABCD", 2, 2, "", "\n", " ", "."}, "41 42\n43 44\n"},
    // the filler run goes on across groups and wraps inside one
    {{"A", 3, 3, "", "", "/", "xyz"}, "41x/yzx/yzx"},
    // high bytes come out as upper-case digits
    {{"\xAB\xCD\xEF", 6, 1, "", "", "", ""}, "ABCDEF"},
    // NULs are bytes like any other in the dump (Hexstring's result ends at the first)
    {{"AB", 2, 2, "", "\0"sv, " ", "."}, "41 42\0"sv},
    // no line at all
    {{"", 2, 16, "", "\r\n", " ", ""}, ""},
};

}  // namespace

std::span<const HexDumpWorkedCase> HexDumpWorkedCases() { return kWorkedCases; }

std::string Describe(const reference::ReferenceHexDumpArgs& layout) {
  const auto text = [](std::string_view bytes) { return host::Quoted(bytes, kShownBytes); };
  return host::Concat({"(", text(layout.input), ", ", std::to_string(layout.hexlen), ", ",
                       std::to_string(layout.linelen), ", ", text(layout.linestart), ", ",
                       text(layout.lineend), ", ", text(layout.spacer), ", ", text(layout.filler),
                       ")"});
}

}  // namespace korrin
