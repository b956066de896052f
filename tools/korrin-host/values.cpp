/*
 * Reads words into typed host values and turns values back into text. MakeValue and WordFits share
 * ValueOf, which looks up the type name, gives the word to the parser for that type, and then
 * makes the object or, for WordFits, stops at the check. A refused word comes back as an empty
 * optional, with the reason in `why` if the caller passed one. In the other direction
 * DescribeValue builds its text in memory, while WriteValue streams strings and memory blocks in
 * chunks and leaves the other values to DescribeValue.
 */
#include "values.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "host/declaration.h"
#include "host/text.h"
#include "output.h"

namespace tool {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Knows digits up to 15 whatever the base, so callers with a smaller base must check the upper
// bound themselves; -1 means no digit at all.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The size test comes first, so a word shorter than the prefix is simply no match.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         host::EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// One return statement for a refused word: stores the reason if it is wanted and gives the empty
// optional. T can't be deduced from the arguments, so callers name it.
template <class T>
std::optional<T> Fail(std::string* why, std::string message) {
  if (why) *why = std::move(message);
  return std::nullopt;
}

std::string Hex32(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

std::string Hex64(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%016llX", static_cast<unsigned long long>(v));
  return buf;
}

std::string Quoted(std::string_view word) { return QuotedWord(word); }

// The size test keeps a lone quote mark from counting as both the opening and the closing one.
bool IsQuoted(std::string_view word) {
  return word.size() >= 2 && word.front() == '"' && word.back() == '"';
}

}  // namespace

// --- words to values ----------------------------------------------------------------------------

std::optional<std::int32_t> ParseInteger(std::string_view word, std::string* why) {
  std::string_view rest = word;
  bool negative = false;
  // The sign comes before the base prefix, so "-0x10" is -16, while "0x-10" fails at the '-' as no
  // hex digit.
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  int base = 10;
  if (StartsWithIgnoringCase(rest, "0x") || StartsWithIgnoringCase(rest, "&h"))
    base = 16;
  else if (StartsWithIgnoringCase(rest, "0b") || StartsWithIgnoringCase(rest, "&b"))
    base = 2;
  if (base != 10) rest.remove_prefix(2);
  // Catches "", "-" and "0x" alike; without it they would pass the loop below untouched and be
  // read as 0.
  if (rest.empty()) return Fail<std::int32_t>(why, Quoted(word) + " has no digits");

  constexpr std::uint64_t kCap = std::uint64_t{1} << 33;  // past every value that fits
  std::uint64_t magnitude = 0;
  for (char c : rest) {
    const int d = DigitValue(c);
    if (d < 0 || d >= base) {
      const char* kind = base == 16 ? "hex" : base == 2 ? "binary" : "decimal";
      return Fail<std::int32_t>(why, Quoted(word) + " is not an integer: '" + std::string(1, c) +
                                         "' is not a " + kind + " digit");
    }
    // The cap keeps a word of any length from wrapping around to a small number that looks valid.
    // At most 2^33 * 16 + 15 is computed, far below 2^64, and a capped value is still above every
    // limit tested below. The loop goes on after the cap, so a wrong character further along is
    // still reported as such.
    magnitude = std::min(
        kCap, magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d));
  }

  // Decimal words name a number, hex and binary words a bit pattern: 4294967295 is refused, but
  // 0xFFFFFFFF is accepted and gives -1. With a minus sign both kinds stop at 2^31, the magnitude
  // of the lowest Integer.
  constexpr std::uint64_t kMost = 0x7fffffff, kLeast = 0x80000000, kBits = 0xffffffff;
  if (base == 10) {
    if (magnitude > (negative ? kLeast : kMost))
      return Fail<std::int32_t>(
          why, Quoted(word) + " is out of range: an Integer holds -2147483648 to 2147483647");
  } else if (magnitude > (negative ? kLeast : kBits)) {
    return Fail<std::int32_t>(
        why, Quoted(word) + " is out of range: hex and binary name at most 32 bits");
  }
  const auto bits = static_cast<std::uint32_t>(magnitude);
  // Negated as unsigned, because the magnitude 2147483648 has no positive Integer to negate. For
  // "-5", 0u - 5 is 4294967291, which converts to -5.
  return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

std::optional<double> ParseDouble(std::string_view word, std::string* why) {
  const std::string quoted = Quoted(word);
  // Tested before any sign is taken off, so a bit pattern can't carry one: in "-bits:0x1" the rest
  // after the sign starts with 'b' and is refused as no number.
  if (StartsWithIgnoringCase(word, "bits:")) {
    std::string_view rest = word.substr(5);
    // The sizes include the "0x", so 3 to 18 characters are 1 to 16 digits, and the shifts below
    // can't push a digit out of the 64 bits.
    if (!StartsWithIgnoringCase(rest, "0x") || rest.size() < 3 || rest.size() > 18)
      return Fail<double>(why,
                          quoted + " is not a bit pattern: write bits:0x and 1 to 16 hex digits");
    std::uint64_t bits = 0;
    for (char c : rest.substr(2)) {
      const int d = DigitValue(c);
      if (d < 0)
        return Fail<double>(why, quoted + ": '" + std::string(1, c) + "' is not a hex digit");
      // Digits fill up from the low end: bits:0x1 is the smallest positive double, and 1.0 needs
      // all sixteen digits, bits:0x3FF0000000000000.
      bits = bits << 4 | static_cast<std::uint64_t>(d);
    }
    // Copied, not std::bit_cast: on 32-bit x86 a function's double result travels in the x87
    // register, which would quieten a signalling NaN if the cast is not inlined (as at -O0).
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  std::string_view rest = word;
  bool negative = false;
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) return Fail<double>(why, quoted + " is not a number");
  // Unary minus flips the sign even of zero and NaN, so "-0" gives negative zero; subtracting from
  // 0 would lose that.
  auto sign = [&](double v) { return negative ? -v : v; };
  if (host::EqualsIgnoringCase(rest, "nan")) return sign(std::numeric_limits<double>::quiet_NaN());
  if (host::EqualsIgnoringCase(rest, "inf") || host::EqualsIgnoringCase(rest, "infinity"))
    return sign(std::numeric_limits<double>::infinity());

  auto format = std::chars_format::general;
  if (StartsWithIgnoringCase(rest, "0x")) {
    // The hex format of from_chars expects no "0x", and would read only the 0 and stop at the x.
    // With the prefix gone, "0x1.8p1" is read as 1.5 * 2, or 3.
    format = std::chars_format::hex;
    rest.remove_prefix(2);
  }
  // from_chars takes no sign of its own here, nor the names handled above.
  const char first = rest.empty() ? '\0' : rest[0];
  // from_chars would accept a minus, so without this test "+-1" would pass as -1. A bare "0x"
  // leaves nothing, `first` is then '\0', and it is refused here too.
  if (!(DigitValue(first) >= 0 && (format == std::chars_format::hex || DigitValue(first) < 10)) &&
      first != '.')
    return Fail<double>(why, quoted + " is not a number");
  double value = 0;
  // `end` shows how far the number reached. It must be the end of the word, or "1.5kg" would be
  // taken as 1.5.
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, format);
  // A value out of range leaves `value` at 0, so the error has to be looked at before the result:
  // "1e400" is refused, not turned into 0 or inf.
  if (error == std::errc::result_out_of_range)
    return Fail<double>(why, quoted +
                                 " lies outside the range of a double (magnitude above "
                                 "1.7976931348623157e+308 or below 4.9406564584124654e-324; "
                                 "write inf or 0)");
  if (error != std::errc() || end != rest.data() + rest.size())
    return Fail<double>(why, quoted + " is not a number");
  return sign(value);
}

std::optional<bool> ParseBoolean(std::string_view word, std::string* why) {
  // The names are matched in any case, the digits exactly: "TRUE" and "1" are true, but "01" is
  // refused.
  if (host::EqualsIgnoringCase(word, "true") || word == "1") return true;
  if (host::EqualsIgnoringCase(word, "false") || word == "0") return false;
  return Fail<bool>(why, Quoted(word) + " is not a boolean: write true or false");
}

std::optional<std::string> ParseText(std::string_view word, std::string* why) {
  // The outer quotes are optional and come off as a pair; they let a text be empty, or be the word
  // nil, which ValueOf would otherwise take as no string. Quotes further in need no escape.
  std::string_view text = IsQuoted(word) ? word.substr(1, word.size() - 2) : word;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the character after the backslash, and must find one before the switch reads it.
    // The word "ab\" with its quotes fails here, as its closing quote is taken off before escapes
    // are read.
    if (++i == text.size())
      return Fail<std::string>(why, Quoted(word) + " ends in a lone backslash (write \\\\)");
    switch (text[i]) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      // Takes no further digits: \012 is a zero byte followed by the characters 1 and 2, not an
      // octal code.
      case '0':
        out += '\0';
        break;
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'x': {
        // The bounds are tested before each read, and a missing digit counts as a wrong one, so
        // "\x4" at the end of a text is refused.
        const int hi = i + 1 < text.size() ? DigitValue(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? DigitValue(text[i + 2]) : -1;
        if (hi < 0 || lo < 0)
          return Fail<std::string>(why, Quoted(word) + ": \\x takes exactly two hex digits");
        out += static_cast<char>(hi * 16 + lo);
        // Skips both digits; the loop's own increment then moves past the second. "\x41B" thus
        // gives the byte 65, then a plain B.
        i += 2;
        break;
      }
      default:
        return Fail<std::string>(why, Quoted(word) + ": unknown escape \\" +
                                          std::string(1, text[i]) +
                                          " (known: \\r \\n \\t \\0 \\\\ \\\" \\xHH)");
    }
  }
  return out;
}

std::optional<std::string> ParseHexBytes(std::string_view word, std::string* why) {
  std::string out;
  // The high digit of a byte half read, or -1 between bytes. In "4A4b" the 4 waits here until A
  // completes 0x4A, then the same happens for 0x4B.
  int pending = -1;
  bool separated = false;
  for (char c : word) {
    if (c == ' ' || c == '\t' || c == ':' || c == '-' || c == ',') {
      // Separators may stand between bytes, in any number, but not inside one: "41 42" and
      // "41--42" are two bytes, "4 1" is an error.
      if (pending >= 0) return Fail<std::string>(why, Quoted(word) + ": a byte is two hex digits");
      separated = true;
      continue;
    }
    const int d = DigitValue(c);
    if (d < 0)
      return Fail<std::string>(
          why, Quoted(word) + " is not hex bytes: '" + std::string(1, c) + "' is not a hex digit");
    if (pending < 0) {
      pending = d;
    } else {
      out += static_cast<char>(pending * 16 + d);
      pending = -1;
    }
  }
  // An odd count of digits, as in "414", leaves the last one without a partner.
  if (pending >= 0) return Fail<std::string>(why, Quoted(word) + ": a byte is two hex digits");
  // Separators stand between bytes; alone they are a mistake, not an empty block ('' is one).
  if (separated && out.empty())
    return Fail<std::string>(why, Quoted(word) +
                                      " holds separators but no hex bytes (an empty "
                                      "word is a block of 0 bytes)");
  return out;
}

// Exact case and no quotes: "Nil" is not nil, and neither is the word nil inside quote marks.
bool IsNil(std::string_view word) { return word == "nil"; }

// Reads no escapes, unlike ParseText, so the backslashes of a Windows path stay as written.
std::string Unquote(std::string_view word) {
  return std::string(IsQuoted(word) ? word.substr(1, word.size() - 2) : word);
}

// --- values to text -----------------------------------------------------------------------------

std::string FormatInteger(std::int32_t value) {
  // The cast keeps the bit pattern, so negative numbers show as two's complement: -1 (0xFFFFFFFF).
  return std::to_string(value) + " (" + Hex32(static_cast<std::uint32_t>(value)) + ")";
}

std::string FormatDouble(double value) {
  char buf[64];
  // With 17 significant digits ParseDouble gets the same finite value back from the decimal part.
  // The longest results are some 24 characters, well within the buffer, so the error code is not
  // looked at.
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 17);
  return std::string(buf, result.ptr) + " (bits " + Hex64(std::bit_cast<std::uint64_t>(value)) +
         ")";
}

std::string FormatBoolean(bool value) { return value ? "true" : "false"; }

namespace {

void AppendHexByte(std::string& out, unsigned char c) {
  out += kHexDigits[c >> 4];
  out += kHexDigits[c & 15];
}

}  // namespace

namespace {

using host::AppendEscaped;

// Two digits a byte, a blank between bytes; `more` puts one before the first byte too.
void AppendHexBytes(std::string& out, std::string_view bytes, bool more) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 || more) out += ' ';
    AppendHexByte(out, static_cast<unsigned char>(bytes[i]));
  }
}

// " (3 bytes, encoding 0)"
std::string TextTail(std::size_t size, std::int32_t encoding) {
  std::string out = " (" + std::to_string(size) + (size == 1 ? " byte" : " bytes") + ", encoding ";
  // Encoding 0 stands bare; other codes are given in decimal and hex, as FormatInteger writes
  // them.
  out += encoding == 0 ? std::string("0") : FormatInteger(encoding);
  return out + ")";
}

// "memoryblock of 3 bytes"
std::string BlockHead(std::size_t size) {
  return "memoryblock of " + std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

}  // namespace

std::string QuoteBytes(std::string_view bytes) {
  std::string out = "\"";
  AppendEscaped(out, bytes);
  return out + "\"";
}

std::string FormatHexBytes(std::string_view bytes) {
  std::string out;
  AppendHexBytes(out, bytes, false);
  return out;
}

std::string FormatText(std::string_view bytes, std::int32_t encoding) {
  return QuoteBytes(bytes) + TextTail(bytes.size(), encoding);
}

std::string FormatBlock(std::string_view bytes) {
  std::string out = BlockHead(bytes.size());
  // An empty block gets no colon, so the text stops after its size.
  if (!bytes.empty()) out += ": " + FormatHexBytes(bytes);
  return out;
}

// --- host values --------------------------------------------------------------------------------

namespace {

// MakeValue, or with `make` false its check alone: the word is read all the same, but every
// object comes back nil and nothing is made.
std::optional<host::Value> ValueOf(host::Host& h, std::string_view type, std::string_view word,
                                   const ArgumentOptions& options, bool make, std::string* why) {
  const bool nil = IsNil(word);
  // For types that have no written content, so that the word can say only whether there is an
  // object. The reason names the type wanted through `what`.
  auto newOrNil = [&](const char* what) -> bool {
    if (nil || word == "new") return true;
    if (why) *why = Quoted(word) + " is no " + what + ": write new or nil";
    return false;
  };
  const host::DeclaredType* declared = host::FindDeclaredType(type);
  if (!declared) {
    // Reached only when the name is no built-in type, so a built-in name wins over a class of the
    // same name. Class extensions are passed over and end in the refusal below.
    if (const host::DecodedClass* c = h.FindClass(type); c && !c->extension) {
      if (!newOrNil(c->name.c_str())) return std::nullopt;
      // The word was judged just before, so the check-only run refuses the same words as the real
      // one and merely leaves the instance out.
      return host::Value{nil || !make ? host::Instance{} : h.NewInstance(c->name, options.refs)};
    }
    if (why) *why = "korrin-host cannot make a value of type '" + std::string(type) + "'";
    return std::nullopt;
  }
  switch (declared->kind) {
    // The kinds without a host object. Nil has no meaning for them: the word goes to the parser,
    // which refuses it like other wrong text.
    case host::ObjectKind::None:
      switch (declared->passing) {
        case host::Passing::Integer:
          if (auto v = ParseInteger(word, why)) return host::Value{*v};
          return std::nullopt;
        case host::Passing::Real:
          if (auto v = ParseDouble(word, why)) return host::Value{*v};
          return std::nullopt;
        // Whatever is passed neither as Integer nor as Real is read as a boolean; a further way of
        // passing needs its own case above this one.
        default:
          if (auto v = ParseBoolean(word, why)) return host::Value{*v};
          return std::nullopt;
      }
    case host::ObjectKind::String:
      // Nil is settled before the text is parsed, so the word nil gives no string at all, while an
      // empty word gives a string of 0 bytes.
      if (nil) return host::Value{host::String{}};
      if (auto bytes = ParseText(word, why))
        return host::Value{make ? h.NewString(*bytes, options.encoding, options.refs)
                                : host::String{}};
      return std::nullopt;
    case host::ObjectKind::MemoryBlock:
      if (nil) return host::Value{host::MemoryBlock{}};
      if (auto bytes = ParseHexBytes(word, why))
        return host::Value{make ? h.NewMemoryBlock(*bytes, options.refs) : host::MemoryBlock{}};
      return std::nullopt;
    case host::ObjectKind::FolderItem:
      // A path has no syntax to check here, so the check alone accepts every word.
      if (nil || !make) return host::Value{host::FolderItem{}};
      return host::Value{h.NewFolderItem(Unquote(word), options.refs)};
    case host::ObjectKind::Picture:
      if (!newOrNil("picture")) return std::nullopt;
      return host::Value{nil || !make ? host::Picture{} : h.NewPicture(options.refs)};
    default:
      break;
  }
  // An object: nil, new, or KIND:WORD with KIND an object type other than object itself.
  if (nil) return host::Value{host::Object{}};
  if (word == "new") return host::Value{make ? h.NewObject(options.refs) : host::Object{}};
  // Split at the first colon, so the value may hold more of them: "folderitem:C:\a" gives the kind
  // folderitem and the path C:\a.
  const std::size_t colon = word.find(':');
  const std::string kind = host::ToLower(word.substr(0, colon));
  const host::DeclaredType* inner = host::FindDeclaredType(kind);
  // Without a colon `kind` is the whole word, and such a word is refused even when it names a
  // type. Numbers, booleans and object itself are refused as inner kinds, which also keeps the
  // call below from nesting again. An unknown name goes through, as it may be a class of the
  // plug-in.
  if (colon == std::string_view::npos || (inner && (inner->kind == host::ObjectKind::None ||
                                                    inner->kind == host::ObjectKind::Object))) {
    if (why)
      *why = Quoted(word) +
             " is no object: write nil, new, or KIND:VALUE with KIND string, memoryblock, "
             "folderitem, picture or a class of the plug-in";
    return std::nullopt;
  }
  // Runs the inner word by the rules of its own type and passes `make` and `why` on, so checks
  // stay free of side effects and the reason is the inner one. "string:nil" comes back as a nil
  // object.
  std::optional<host::Value> value = ValueOf(h, kind, word.substr(colon + 1), options, make, why);
  if (!value) return std::nullopt;
  // Only the type of the handle changes: the Object takes the address of the value just made, and
  // no second host object is created. The 0 is there for alternatives without an address, which
  // the test above keeps out.
  const host::Address address = std::visit(
      [](const auto& x) -> host::Address {
        if constexpr (requires { x.addr; })
          return x.addr;
        else
          return 0;
      },
      *value);
  return host::Value{host::Object{address}};
}

}  // namespace

std::optional<host::Value> MakeValue(host::Host& h, std::string_view type, std::string_view word,
                                     const ArgumentOptions& options, std::string* why) {
  return ValueOf(h, type, word, options, true, why);
}

// The default options are never used, since nothing is made. Testing all words of a call this way
// before making the first value leaves no objects behind when a later word is wrong.
bool WordFits(host::Host& h, std::string_view type, std::string_view word, std::string* why) {
  return ValueOf(h, type, word, ArgumentOptions{}, false, why).has_value();
}

std::string DescribeValue(const host::Host& h, const host::Value& value) {
  try {
    return std::visit(
        [&](const auto& x) -> std::string {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::monostate>)
            return "no result";
          else if constexpr (std::is_same_v<T, std::int32_t>)
            return FormatInteger(x);
          else if constexpr (std::is_same_v<T, double>)
            return FormatDouble(x);
          else if constexpr (std::is_same_v<T, bool>)
            return FormatBoolean(x);
          else {
            // Tested before the host is asked, so a nil handle is an ordinary answer and not a
            // failed lookup.
            if (x.addr == 0) return "nil";
            if constexpr (std::is_same_v<T, host::String>)
              return FormatText(h.BytesView(x), h.Encoding(x));
            else if constexpr (std::is_same_v<T, host::MemoryBlock>)
              return FormatBlock(h.BytesView(x));
            else if constexpr (std::is_same_v<T, host::FolderItem>) {
              const std::optional<std::string> path = h.Path(x);
              return path ? "folderitem " + QuoteBytes(*path) : "folderitem without a path";
            } else if constexpr (std::is_same_v<T, host::Picture>)
              return "picture";
            else if constexpr (std::is_same_v<T, host::Instance>)
              return "instance";
            else
              return "object";
          }
        },
        value);
  } catch (const std::exception& e) {
    // A lookup that throws becomes the text itself, so one bad handle doesn't end the listing
    // around it.
    return std::string("unreadable (") + e.what() + ")";
  }
}

namespace {

// Bytes formatted at a time: the output grows by about three times this, at most.
constexpr std::size_t kChunk = std::size_t{1} << 16;

void Write(std::FILE* out, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

// Each chunk of `bytes` formatted by `append` and written before the next is formatted.
template <class Append>
void WriteChunked(std::FILE* out, std::string_view bytes, Append append) {
  std::string buffer;
  for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
    buffer.clear();
    // The third argument is true for the first chunk alone; the hex form uses it to put a blank
    // between the bytes on either side of a chunk's edge.
    append(buffer, bytes.substr(at, kChunk), at == 0);
    Write(out, buffer);
  }
}

}  // namespace

void WriteValue(std::FILE* out, const host::Host& h, const host::Value& value) {
  try {
    // Nil strings fail the address test and go on to DescribeValue at the end, which writes "nil".
    if (const auto* s = std::get_if<host::String>(&value); s && s->addr) {
      const std::string_view bytes = h.BytesView(*s);
      // Both lookups are done before the opening quote is written. If one throws, the output holds
      // the "unreadable" text alone and not half a string in front of it.
      const std::string tail = TextTail(bytes.size(), h.Encoding(*s));
      Write(out, "\"");
      WriteChunked(out, bytes,
                   [](std::string& b, std::string_view part, bool) { AppendEscaped(b, part); });
      Write(out, "\"" + tail);
      return;
    }
    // The same order for blocks: the bytes are looked up first, then the head with the size goes
    // out, then the chunks.
    if (const auto* m = std::get_if<host::MemoryBlock>(&value); m && m->addr) {
      const std::string_view bytes = h.BytesView(*m);
      Write(out, BlockHead(bytes.size()) + (bytes.empty() ? "" : ": "));
      WriteChunked(out, bytes, [](std::string& b, std::string_view part, bool first) {
        AppendHexBytes(b, part, !first);
      });
      return;
    }
  } catch (const std::exception& e) {
    Write(out, std::string("unreadable (") + e.what() + ")");
    return;
  }
  // What arrives here makes short text: numbers, nil handles, folder items and objects shown by
  // kind. DescribeValue catches its own lookup failures, so this line needs no handler.
  Write(out, DescribeValue(h, value));
}

}  // namespace tool
