/*
 * Parses a JSON text into a tree of JsonValue by recursive descent over a single position that
 * only moves forward. Value picks a branch from the next character and calls itself for array
 * items and object members, while Text and its helpers turn string escapes into UTF-8. The first
 * failure abandons the whole parse: empty results pass up through the callers, and the outermost
 * call adds the byte position to the message.
 */
#include "json_value.h"

#include <cstdlib>
#include <cstring>

namespace host {
namespace {

// Good for one parse, since position, depth and error are never reset. It refers to the text
// without copying it, so the text must outlive it.
class Reader {
 public:
  explicit Reader(const std::string& text) : t_(text) {}

  std::optional<JsonValue> Document(std::string* why) {
    std::optional<JsonValue> v = Value();
    Blank();
    // One value must fill the text: "1 2" gives "text after the value at byte 2".
    if (v && at_ != t_.size()) v.reset(), error_ = "text after the value";
    if (!v && why) *why = error_ + " at byte " + std::to_string(at_);
    return v;
  }

 private:
  void Blank() {
    while (at_ < t_.size() && std::strchr(" \t\r\n", t_[at_]) && t_[at_] != '\0') ++at_;
  }
  // Consumes the word only on a full match. It doesn't look at what follows, so "nullx" reads as
  // null and the x is left for the caller to reject.
  bool Literal(const char* word) {
    const std::size_t n = std::strlen(word);
    if (t_.compare(at_, n, word) != 0) return false;
    at_ += n;
    return true;
  }
  std::optional<JsonValue> Fail(const char* what) {
    error_ = what;
    return std::nullopt;
  }

  std::optional<JsonValue> Value() {
    // Bounds the recursion, and so the stack used. Failing paths skip the matching decrement,
    // which is harmless because the parse ends there.
    if (++depth_ > 200) return Fail("too deep");
    Blank();
    JsonValue v;
    if (at_ >= t_.size()) return Fail("no value");
    const char c = t_[at_];
    if (Literal("null")) {
    } else if (Literal("true")) {
      v.kind = JsonValue::Boolean, v.boolean = true;
    } else if (Literal("false")) {
      v.kind = JsonValue::Boolean;
    } else if (c == '"') {
      v.kind = JsonValue::String;
      if (!Text(v.text)) return std::nullopt;
    } else if (c == '[') {
      v.kind = JsonValue::Array;
      ++at_;
      Blank();
      if (at_ < t_.size() && t_[at_] == ']') {
        ++at_;
      } else {
        // A comma must be followed by another value, so "[1,]" fails at the bracket.
        for (;;) {
          std::optional<JsonValue> item = Value();
          if (!item) return std::nullopt;
          v.items.push_back(std::move(*item));
          Blank();
          if (at_ < t_.size() && t_[at_] == ',') {
            ++at_;
            continue;
          }
          if (at_ < t_.size() && t_[at_] == ']') {
            ++at_;
            break;
          }
          return Fail("expected , or ]");
        }
      }
    } else if (c == '{') {
      v.kind = JsonValue::Object;
      ++at_;
      Blank();
      if (at_ < t_.size() && t_[at_] == '}') {
        ++at_;
      } else {
        for (;;) {
          Blank();
          std::string name;
          if (at_ >= t_.size() || t_[at_] != '"' || !Text(name)) return Fail("expected a name");
          Blank();
          if (at_ >= t_.size() || t_[at_] != ':') return Fail("expected :");
          ++at_;
          std::optional<JsonValue> member = Value();
          if (!member) return std::nullopt;
          // Members keep their order in the text, and repeated names are all kept.
          v.members.emplace_back(std::move(name), std::move(*member));
          Blank();
          if (at_ < t_.size() && t_[at_] == ',') {
            ++at_;
            continue;
          }
          if (at_ < t_.size() && t_[at_] == '}') {
            ++at_;
            break;
          }
          return Fail("expected , or }");
        }
      }
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const std::size_t start = at_;
      if (t_[at_] == '-') ++at_;
      // A leading zero stands alone: "012" ends the number after the 0, and the caller then
      // rejects the 1.
      if (at_ < t_.size() && t_[at_] == '0') {
        ++at_;
      } else if (at_ < t_.size() && t_[at_] >= '1' && t_[at_] <= '9') {
        while (at_ < t_.size() && t_[at_] >= '0' && t_[at_] <= '9') ++at_;
      } else {
        return Fail("a number without digits");
      }
      if (at_ < t_.size() && t_[at_] == '.') {
        ++at_;
        if (at_ >= t_.size() || t_[at_] < '0' || t_[at_] > '9') return Fail("no digits after .");
        while (at_ < t_.size() && t_[at_] >= '0' && t_[at_] <= '9') ++at_;
      }
      if (at_ < t_.size() && (t_[at_] == 'e' || t_[at_] == 'E')) {
        ++at_;
        if (at_ < t_.size() && (t_[at_] == '+' || t_[at_] == '-')) ++at_;
        if (at_ >= t_.size() || t_[at_] < '0' || t_[at_] > '9') return Fail("no exponent digits");
        while (at_ < t_.size() && t_[at_] >= '0' && t_[at_] <= '9') ++at_;
      }
      v.kind = JsonValue::Number;
      // The checks above have fixed the number's extent, so strtod converts just that slice. A
      // value too large for a double becomes infinity, not an error.
      v.number = std::strtod(t_.substr(start, at_ - start).c_str(), nullptr);
    } else {
      return Fail("not a value");
    }
    --depth_;
    return v;
  }

  bool Hex4(unsigned& out) {
    // Checked once up front, so the loop can read four characters without testing for the end.
    if (at_ + 4 > t_.size()) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = t_[at_++];
      out <<= 4;
      if (h >= '0' && h <= '9')
        out |= static_cast<unsigned>(h - '0');
      else if (h >= 'a' && h <= 'f')
        out |= static_cast<unsigned>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        out |= static_cast<unsigned>(h - 'A' + 10);
      else
        return false;
    }
    return true;
  }

  // Appends one code point in one to four bytes: the lead byte carries the length and top bits,
  // each later byte six more bits. U+00E9 becomes C3 A9.
  void Utf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Call with the position on the opening quote; success leaves it just after the closing one.
  // Decoded bytes are appended to out, which isn't cleared first.
  bool Text(std::string& out) {
    ++at_;  // the opening quote
    while (at_ < t_.size()) {
      const char c = t_[at_++];
      if (c == '"') return true;
      // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there
      // and be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20)
        return Fail("a control character in a string"), false;
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last byte leaves the loop and is reported as an unended string.
      if (at_ >= t_.size()) break;
      const char e = t_[at_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned cp = 0;
          if (!Hex4(cp)) return Fail("a bad \\u escape"), false;
          // A high surrogate needs a low one right after it, and the two make one code point: D83D
          // and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
          if (cp >= 0xD800 && cp < 0xDC00) {
            unsigned low = 0;
            if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low >= 0xE000)
              return Fail("an unpaired surrogate"), false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          Utf8(out, cp);
          break;
        }
        default:
          return Fail("an unknown escape"), false;
      }
    }
    return Fail("a string that doesn't end"), false;
  }

  const std::string& t_;
  std::size_t at_ = 0;
  int depth_ = 0;
  std::string error_;
};

}  // namespace

// With repeated names the first wins. The pointer refers into members, so changing that vector can
// invalidate it; null means no such name.
const JsonValue* JsonValue::Find(const std::string& name) const {
  for (const auto& [n, v] : members)
    if (n == name) return &v;
  return nullptr;
}

std::optional<JsonValue> ParseJson(const std::string& text, std::string* why) {
  return Reader(text).Document(why);
}

}  // namespace host
