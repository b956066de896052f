/*
 * Renders bytes, counts and numbers as message text, and quotes command-line words. Escaped,
 * Quoted and NameOrPlaceholder share AppendEscaped, so a byte looks the same in each.
 */
#include "host/text.h"

namespace host {

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (const char ch : bytes) {
    // Plain char may be signed; byte 0xE9 must index the digits with 14 and 9, giving \xE9.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c >= 0x20 && c < 0x7f) {
          out += ch;
        } else {
          out += "\\x";
          out += kHexDigits[c >> 4];
          out += kHexDigits[c & 15];
        }
    }
  }
}

std::string Escaped(std::string_view bytes) {
  std::string out;
  AppendEscaped(out, bytes);
  return out;
}

std::string Quoted(std::string_view bytes, std::size_t max) {
  std::string out = "\"";
  // Cut before escaping, so `max` counts raw bytes and no escape is split.
  AppendEscaped(out, bytes.substr(0, max));
  if (bytes.size() > max) out += "...";
  return out + "\"";
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string NameOrPlaceholder(std::string_view name) {
  return name.empty() ? std::string("(no name)") : Escaped(name);
}

std::string Concat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string out;
  out.reserve(size);
  for (const std::string_view part : parts) out.append(part);
  return out;
}

std::string Hex(std::uint64_t value, int width) {
  char digits[16];
  int n = 0;
  // Lowest digit first, reversed below. The body runs once even for 0, giving "0x0"; a width above
  // 16 is cut to 16.
  do {
    digits[n++] = kHexDigits[value & 15];
    value >>= 4;
  } while ((value != 0 || n < width) && n < 16);
  std::string out = "0x";
  while (n > 0) out += digits[--n];
  return out;
}

std::string CommandLineWord(std::string_view word) {
  if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string_view::npos)
    return std::string(word);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      // Held back, since the number to write depends on whether a quote follows.
      ++backslashes;
      continue;
    }
    // One backslash before a quote becomes 2 * 1 + 1 = 3; before another character it stays one.
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  // Undoubled, the last trailing backslash would escape the closing quote.
  out.append(2 * backslashes, '\\');
  return out + "\"";
}

}  // namespace host
