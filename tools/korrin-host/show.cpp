/*
 * Turns host values into readable text that is written to a stream or gathered in a string.
 * ShowValue picks the form from the type the variant holds, reads bytes, encoding or path from the
 * host, and hands strings and memory blocks to ShowText and ShowBlock. Those push the bytes
 * through WriteChunked into a TextSink, so the sink alone decides where the text ends up.
 * FormatText, FormatBlock and DescribeValue run the same code on a StringSink, which keeps both
 * outputs alike. Nothing is remembered between calls, and the host is only read.
 */
#include "show.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <type_traits>
#include <variant>

#include "host/text.h"

namespace tool {
namespace {

using host::kHexDigits;

std::string Hex32(std::uint32_t v) { return host::Hex(v, 8); }
std::string Hex64(std::uint64_t v) { return host::Hex(v, 16); }

// Bytes shown at a time: a string or block of any size is written chunk by chunk, each chunk's
// text about three times its size at most.
constexpr std::size_t kChunk = std::size_t{1} << 16;

// Each chunk of `bytes` formatted by `append` and written before the next is formatted.
template <class Append>
void WriteChunked(TextSink& out, std::string_view bytes, Append append) {
  std::string buffer;
  // No bytes means no rounds, so nothing is written; substr cuts the last chunk to what is left.
  // For 70000 bytes the rounds start at 0 and 65536, the second taking 4464 bytes.
  for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
    buffer.clear();
    append(buffer, bytes.substr(at, kChunk), at == 0);
    out.Write(buffer);
  }
}

// Two digits a byte, a blank between bytes; `more` puts one before the first byte too.
void AppendHexBytes(std::string& out, std::string_view bytes, bool more) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // WriteChunked starts `i` at 0 again for each chunk, so without `more` the last byte of one
    // chunk and the first of the next would run together.
    if (i > 0 || more) out += ' ';
    const auto c = static_cast<unsigned char>(bytes[i]);
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
  }
}

class StringSink : public TextSink {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  // Moves the text out, so the sink is spent afterwards; Described calls it once, as its last
  // step.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

class StreamSink : public TextSink {
 public:
  // The stream is borrowed: the sink neither closes nor flushes it, and the stream must outlive
  // the sink.
  explicit StreamSink(std::FILE* stream) : stream_(stream) {}
  void Write(std::string_view text) override { WriteBytes(stream_, text); }

 private:
  std::FILE* stream_;
};

template <class Show>
std::string Described(Show show) {
  StringSink sink;
  show(sink);
  return sink.Take();
}

}  // namespace

std::string FormatInteger(std::int32_t value) {
  return std::to_string(value) + " (" + Hex32(static_cast<std::uint32_t>(value)) + ")";
}

std::string FormatDouble(double value) {
  char buf[64];
  // 17 significant digits are enough for any double to read back as the same value. The bits are
  // added because the digits can't tell one NaN payload from another.
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 17);
  return std::string(buf, result.ptr) + " (bits " + Hex64(std::bit_cast<std::uint64_t>(value)) +
         ")";
}

std::string FormatBoolean(bool value) { return value ? "true" : "false"; }

void ShowText(TextSink& out, std::string_view bytes, std::int32_t encoding) {
  out.Write("\"");
  WriteChunked(out, bytes,
               [](std::string& b, std::string_view part, bool) { host::AppendEscaped(b, part); });
  // Encoding 0 is shown bare, others in both forms, such as "5 (0x00000005)". The length counts
  // the raw bytes, not the escaped characters.
  out.Write("\" (" + host::Plural(bytes.size(), "byte", "bytes") + ", encoding " +
            (encoding == 0 ? std::string("0") : FormatInteger(encoding)) + ")");
}

void ShowBlock(TextSink& out, std::string_view bytes) {
  out.Write("memoryblock of " + host::Plural(bytes.size(), "byte", "bytes"));
  // An empty block ends after its length, without a colon that nothing would follow.
  if (bytes.empty()) return;
  out.Write(": ");
  WriteChunked(out, bytes, [](std::string& b, std::string_view part, bool first) {
    AppendHexBytes(b, part, !first);
  });
}

void ShowValue(TextSink& out, const host::Host& h, const host::Value& value) {
  try {
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          // The types without an address are sorted out at compile time first, because `x.addr` in
          // the later test exists for handles alone. That nil test in turn comes before the host
          // lookups, so address 0 is never looked up.
          if constexpr (std::is_same_v<T, std::monostate>)
            out.Write("no result");
          else if constexpr (std::is_same_v<T, std::int32_t>)
            out.Write(FormatInteger(x));
          else if constexpr (std::is_same_v<T, double>)
            out.Write(FormatDouble(x));
          else if constexpr (std::is_same_v<T, bool>)
            out.Write(FormatBoolean(x));
          else if (x.addr == 0)
            out.Write("nil");
          else if constexpr (std::is_same_v<T, host::String>)
            ShowText(out, h.BytesView(x), h.Encoding(x));
          else if constexpr (std::is_same_v<T, host::MemoryBlock>)
            ShowBlock(out, h.BytesView(x));
          else if constexpr (std::is_same_v<T, host::FolderItem>) {
            const std::optional<std::string> path = h.Path(x);
            out.Write(path ? "folderitem " + host::Quoted(*path) : "folderitem without a path");
          } else if constexpr (std::is_same_v<T, host::Picture>)
            out.Write("picture");
          else if constexpr (std::is_same_v<T, host::Instance>)
            out.Write("instance");
          else
            out.Write("object");
        },
        value);
  } catch (const std::exception& e) {
    // Every lookup comes before the first byte is written: this is all that is written.
    out.Write(std::visit(
        [&](const auto& x) -> std::string {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::monostate>) {
            return std::string("unreadable (") + e.what() + ")";
          } else if constexpr (host::detail::kIsHandle<T>) {
            // For a handle the exception's own words are left out: the address and the kind
            // expected there tell the reader more.
            const char* kind = host::KindName(host::detail::Marshal<T>::kKind);
            return host::Hex(x.addr) + ", which is not a live " + kind + " (no " + kind +
                   " the host made, or one already freed)";
          } else {
            return std::string("unreadable (") + e.what() + ")";
          }
        },
        value));
  }
}

std::string FormatHexBytes(std::string_view bytes) {
  std::string out;
  AppendHexBytes(out, bytes, false);
  return out;
}

std::string FormatText(std::string_view bytes, std::int32_t encoding) {
  return Described([&](TextSink& out) { ShowText(out, bytes, encoding); });
}

std::string FormatBlock(std::string_view bytes) {
  return Described([&](TextSink& out) { ShowBlock(out, bytes); });
}

std::string DescribeValue(const host::Host& h, const host::Value& value) {
  return Described([&](TextSink& out) { ShowValue(out, h, value); });
}

// Large strings reach the stream in chunks this way; DescribeValue would hold the whole text in
// memory.
void WriteValue(std::FILE* stream, const host::Host& h, const host::Value& value) {
  StreamSink out(stream);
  ShowValue(out, h, value);
}

}  // namespace tool
