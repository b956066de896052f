/*
 * Turns single words of text into integers, doubles, booleans, strings and byte blocks. Each
 * parser takes the whole word or refuses it: a bad word gives an empty optional, with the reason
 * passed through Fail to the caller's string. The two number parsers take off the sign first, then
 * a base prefix, then read digits, and put the sign back last. No state is kept between calls, so
 * they can be used in any order.
 */
#include "arguments.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "host/declaration.h"
#include "output.h"

namespace tool {
namespace {

// Accepts hex digits whatever base is being read, so a caller working in a smaller base must also
// compare the result with that base.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         host::EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// T can't be deduced from the arguments, so each caller names it. A null why is allowed and drops
// the message.
template <class T>
std::optional<T> Fail(std::string* why, std::string message) {
  if (why) *why = std::move(message);
  return std::nullopt;
}

// The length test stops a lone quote from counting as both opening and closing; the callers'
// size() - 2 would wrap around for it.
bool IsQuoted(std::string_view word) {
  return word.size() >= 2 && word.front() == '"' && word.back() == '"';
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view word, std::string* why) {
  std::string_view rest = word;
  bool negative = false;
  // The sign comes before the prefix: -0x10 is -16, while 0x-10 fails at the '-'.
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
  // An empty word, a bare sign and a bare prefix such as 0x all end here.
  if (rest.empty()) return Fail<std::int32_t>(why, QuotedWord(word) + " has no digits");

  constexpr std::uint64_t kCap = std::uint64_t{1} << 33;  // past every value that fits
  std::uint64_t magnitude = 0;
  for (char c : rest) {
    const int d = DigitValue(c);
    if (d < 0 || d >= base) {
      const char* kind = base == 16 ? "hex" : base == 2 ? "binary" : "decimal";
      return Fail<std::int32_t>(why, QuotedWord(word) + " is not an integer: '" +
                                         std::string(1, c) + "' is not a " + kind + " digit");
    }
    // Clamping at every digit keeps the product far below 64 bits however long the word is. The
    // loop still runs to the end, so a bad digit late in an overlong word is reported as a bad
    // digit, not as a range error.
    magnitude = std::min(
        kCap, magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d));
  }

  constexpr std::uint64_t kMost = 0x7fffffff, kLeast = 0x80000000, kBits = 0xffffffff;
  // Decimal names a signed value, hex and binary a 32-bit pattern: 0xffffffff gives -1, but
  // 4294967295 is refused. With a minus sign both stop at 2147483648.
  if (base == 10) {
    if (magnitude > (negative ? kLeast : kMost))
      return Fail<std::int32_t>(
          why, QuotedWord(word) + " is out of range: an Integer holds -2147483648 to 2147483647");
  } else if (magnitude > (negative ? kLeast : kBits)) {
    return Fail<std::int32_t>(
        why, QuotedWord(word) + " is out of range: hex and binary name at most 32 bits");
  }
  const auto bits = static_cast<std::uint32_t>(magnitude);
  // Negating as unsigned keeps the lowest value defined: for -2147483648, 0u - 0x80000000 is
  // 0x80000000 again, which converts to the minimum.
  return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

std::optional<double> ParseDouble(std::string_view word, std::string* why) {
  const std::string quoted = QuotedWord(word);
  if (StartsWithIgnoringCase(word, "bits:")) {
    std::string_view rest = word.substr(5);
    if (!StartsWithIgnoringCase(rest, "0x") || rest.size() < 3 || rest.size() > 18)
      return Fail<double>(why,
                          quoted + " is not a bit pattern: write bits:0x and 1 to 16 hex digits");
    std::uint64_t bits = 0;
    for (char c : rest.substr(2)) {
      const int d = DigitValue(c);
      if (d < 0)
        return Fail<double>(why, quoted + ": '" + std::string(1, c) + "' is not a hex digit");
      // At most 16 digits get here, so no bit is shifted out. Shorter patterns fill from the low
      // end: bits:0x1 is the smallest subnormal.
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
  // Applied to the finished value, so -0 keeps its sign and gives negative zero.
  auto sign = [&](double v) { return negative ? -v : v; };
  if (host::EqualsIgnoringCase(rest, "nan")) return sign(std::numeric_limits<double>::quiet_NaN());
  if (host::EqualsIgnoringCase(rest, "inf") || host::EqualsIgnoringCase(rest, "infinity"))
    return sign(std::numeric_limits<double>::infinity());

  auto format = std::chars_format::general;
  if (StartsWithIgnoringCase(rest, "0x")) {
    format = std::chars_format::hex;
    // In hex format from_chars expects no prefix and would stop at the x. 0x1.8p1 reads as 1.5 * 2
    // = 3.
    rest.remove_prefix(2);
  }
  // from_chars takes no sign of its own here, nor the names handled above.
  const char first = rest.empty() ? '\0' : rest[0];
  // Without this check --5 would pass: from_chars would accept the second minus and sign() would
  // turn the result into 5.
  if (!(DigitValue(first) >= 0 && (format == std::chars_format::hex || DigitValue(first) < 10)) &&
      first != '.')
    return Fail<double>(why, quoted + " is not a number");
  double value = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, format);
  if (error == std::errc::result_out_of_range)
    return Fail<double>(why, quoted +
                                 " lies outside the range of a double (magnitude above "
                                 "1.7976931348623157e+308 or below 4.9406564584124654e-324; "
                                 "write inf or 0)");
  // Parsing must reach the end of the word, so 1.5x is refused although 1.5 was read.
  if (error != std::errc() || end != rest.data() + rest.size())
    return Fail<double>(why, quoted + " is not a number");
  return sign(value);
}

std::optional<bool> ParseBoolean(std::string_view word, std::string* why) {
  if (host::EqualsIgnoringCase(word, "true") || word == "1") return true;
  if (host::EqualsIgnoringCase(word, "false") || word == "0") return false;
  return Fail<bool>(why, QuotedWord(word) + " is not a boolean: write true or false");
}

std::optional<std::string> ParseText(std::string_view word, std::string* why) {
  // The outer quotes go before escapes are read, so a quoted word whose closing quote follows a
  // single backslash fails as ending in a lone backslash.
  std::string_view text = IsQuoted(word) ? word.substr(1, word.size() - 2) : word;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size())
      return Fail<std::string>(why, QuotedWord(word) + " ends in a lone backslash (write \\\\)");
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
      // Takes no further digits: \012 is a zero byte followed by the text 12.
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
        // Both lengths are checked before reading, so a word ending in \x4 is refused. \x41 gives
        // 4 * 16 + 1 = 65, the letter A.
        const int hi = i + 1 < text.size() ? DigitValue(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? DigitValue(text[i + 2]) : -1;
        if (hi < 0 || lo < 0)
          return Fail<std::string>(why, QuotedWord(word) + ": \\x takes exactly two hex digits");
        out += static_cast<char>(hi * 16 + lo);
        // Leaves i on the second digit; the loop's own increment steps past it.
        i += 2;
        break;
      }
      default:
        return Fail<std::string>(why, QuotedWord(word) + ": unknown escape \\" +
                                          std::string(1, text[i]) +
                                          " (known: \\r \\n \\t \\0 \\\\ \\\" \\xHH)");
    }
  }
  return out;
}

std::optional<std::string> ParseHexBytes(std::string_view word, std::string* why) {
  std::string out;
  // The first digit of a half-read byte, or -1 between bytes. Separators are optional but can't
  // split a byte: 0aff and 0a:ff both give 10, 255, while 0a:f:f is refused.
  int pending = -1;
  bool separated = false;
  for (char c : word) {
    if (c == ' ' || c == '\t' || c == ':' || c == '-' || c == ',') {
      if (pending >= 0)
        return Fail<std::string>(why, QuotedWord(word) + ": a byte is two hex digits");
      separated = true;
      continue;
    }
    const int d = DigitValue(c);
    if (d < 0)
      return Fail<std::string>(why, QuotedWord(word) + " is not hex bytes: '" + std::string(1, c) +
                                        "' is not a hex digit");
    if (pending < 0) {
      pending = d;
    } else {
      out += static_cast<char>(pending * 16 + d);
      pending = -1;
    }
  }
  if (pending >= 0) return Fail<std::string>(why, QuotedWord(word) + ": a byte is two hex digits");
  // Separators stand between bytes; alone they are a mistake, not an empty block ('' is one).
  if (separated && out.empty())
    return Fail<std::string>(why, QuotedWord(word) +
                                      " holds separators but no hex bytes (an empty "
                                      "word is a block of 0 bytes)");
  return out;
}

// Case matters here, unlike for true and false, and a nil written inside quotes doesn't match.
bool IsNil(std::string_view word) { return word == "nil"; }

// Removes one pair of quotes and leaves backslashes as they are, unlike ParseText, so it can't
// fail.
std::string Unquote(std::string_view word) {
  return std::string(IsQuoted(word) ? word.substr(1, word.size() - 2) : word);
}

}  // namespace tool
