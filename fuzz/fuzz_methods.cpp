// Fuzzes every method the plug-in registers, global and extension alike, through the stand-in
// host: the input names a method (fuzz/method_target_names.h) and picks its arguments (nil or
// real strings and memory blocks with chosen bytes, flush against guard pages; any 32-bit
// integer; any double bit pattern), and after every call the host's accounting must be clean.
// The fake platform makes the system services instantaneous and side-effect free.
//
// The input's tail reaches the 32-bit edges: string records whose length word is negative or
// shorter than their text, memory blocks whose size disagrees with their bytes' reach, and
// Hexstring layouts whose hexlen x linelen product wraps 32 bits. The methods that copy bytes,
// and Hexstring's length, are checked against what the plug-in was shown.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/method_target_names.h"
#include "host/shared_host.h"
#include "plugin/plugin.h"
#include "reference/hex_dump.h"
#include "tests/support/fake_platform.h"

namespace {

// Reads the fuzz input front to back; past its end every read gives zeros.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(Byte()) << (8 * i);
    return w;
  }
  uint64_t Long() { return Word() | static_cast<uint64_t>(Word()) << 32; }
  // A run of the input's own bytes, as far as they go: the host copies them, the harness doesn't.
  std::string_view Bytes() {
    size_t n = Byte();
    if (n == 255) n = 255 + Byte() * 16;  // now and then a longer run
    n = std::min(n, size_ - pos_);
    const std::string_view run(reinterpret_cast<const char*>(data_) + pos_, n);
    pos_ += n;
    return run;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

struct Target {
  const host::DecodedMethod* method;
  std::string className;  // "" for a global method
  std::string name;       // as an input names it (method_target_names.h)
};

host::Host& TheHost() { return host::SharedHost(&REALPluginMain); }

const std::vector<Target>& Targets() {
  static const std::vector<Target> targets = [] {
    std::vector<Target> all;
    auto add = [&](const host::DecodedMethod& m, const std::string& className) {
      all.push_back({&m, className, korrin::fuzz::TargetName(className, m.declaration)});
    };
    for (const host::DecodedMethod& m : TheHost().GlobalMethods()) add(m, "");
    for (const host::DecodedClass& c : TheHost().Classes()) {
      for (const host::DecodedMethod& m : c.methods) add(m, c.name);
    }
    return all;
  }();
  return targets;
}

int32_t Integer(Input& in) {
  switch (in.Byte() % 4) {
    case 0:
      return static_cast<int8_t>(in.Byte());
    case 1:
      return static_cast<int16_t>(in.Word());
    case 2: {
      // Lengths and counts near 2^15, 2^16, 2^31 and 2^32 (as 32-bit words) among them.
      // clang-format off
      constexpr int32_t kEdges[] = {
          0, 1, -1, 31, 32, 33, 255, 256, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1, -2,
          0x40000000, 0x3FFFFFFF, 0x7FFFFFF0, -0x7FFFFFF0, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
          0x10001, -0x10000, 0x55555556, 0x2AAAAAAB};
      // clang-format on
      return kEdges[in.Byte() % std::size(kEdges)];
    }
    default:
      return static_cast<int32_t>(in.Word());
  }
}

double Double(Input& in) {
  const uint64_t bits = in.Long();
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

host::Value Argument(Input& in, const std::string& type) {
  host::Host& h = TheHost();
  if (type == "integer") return Integer(in);
  if (type == "double") return Double(in);
  if (type == "boolean") return (in.Byte() & 1) != 0;
  const bool nil = in.Byte() % 5 == 0;
  if (type == "string") {
    if (nil) return host::String{};
    const int32_t encoding = static_cast<int32_t>(in.Word());
    return h.NewString(in.Bytes(), encoding, 1 + in.Byte() % 3);
  }
  if (type == "memoryblock") return nil ? host::MemoryBlock{} : h.NewMemoryBlock(in.Bytes());
  if (type == "folderitem") {
    if (nil) return host::FolderItem{};
    if (in.Byte() % 4 == 0) return h.NewFolderItem(std::nullopt);
    return h.NewFolderItem(std::string(in.Bytes()));
  }
  if (type == "picture") return nil ? host::Picture{} : h.NewPicture(1 + in.Byte() % 3);
  return nil ? host::Object{} : h.NewObject(1 + in.Byte() % 3);
}

// What the plug-in is shown of a string or memory block argument: its length or size word,
// and the bytes that word covers (none for a negative word), where the host keeps them.
struct Shown {
  bool nil = true;
  int32_t word = 0;
  std::string_view bytes;
};

Shown ShownOf(const host::Value& v) {
  host::Host& h = TheHost();
  Shown shown;
  std::string_view all;
  if (const auto* s = std::get_if<host::String>(&v); s != nullptr && s->addr != 0) {
    all = h.BytesView(*s);
    std::memcpy(&shown.word, reinterpret_cast<const char*>(s->addr) + 3 * sizeof(void*),
                sizeof shown.word);
  } else if (const auto* m = std::get_if<host::MemoryBlock>(&v); m != nullptr && m->addr != 0) {
    all = h.BytesView(*m);
    shown.word = h.Size(*m);
  } else {
    return shown;
  }
  shown.nil = false;
  shown.bytes = all.substr(0, static_cast<size_t>(std::max(shown.word, 0)));
  return shown;
}

// The tail of the input bends the records: a string's length word made negative or shorter
// than its text, a block's size made smaller than its bytes' reach (their end stays flush
// against the guard page), and for Hexstring a hexlen and linelen whose product wraps 32 bits.
// Past the input's end nothing is bent, so older inputs keep their meaning.
void BendRecords(Input& in, const Target& t, std::vector<host::Value>& args) {
  constexpr int32_t kNegative[] = {-1, -2, INT32_MIN, INT32_MIN + 1, -0x7FFFFFF0, -0x10000};
  host::Host& h = TheHost();
  for (host::Value& v : args) {
    const uint8_t how = in.Byte();
    if (how % 4 == 0) continue;
    const Shown shown = ShownOf(v);
    if (shown.nil) continue;
    const int32_t word = how % 4 == 1   ? kNegative[in.Byte() % std::size(kNegative)]
                         : how % 4 == 2 ? shown.word / 2
                                        : shown.word - 1 - in.Byte() % 4;
    if (const auto* s = std::get_if<host::String>(&v)) h.SetLengthWord(*s, word);
    if (const auto* m = std::get_if<host::MemoryBlock>(&v)) h.SetSizeWord(*m, word);
  }
  if (t.method->name == "Hexstring" && args.size() == 7 && in.Byte() % 3 == 1) {
    // Products of 2^32 + k: a 32-bit multiplication would see k.
    constexpr int32_t kWrapping[][2] = {
        {65536, 65536},  {65537, 65535},     {0x40000000, 4},        {0x40000001, 4},
        {0x55555556, 3}, {0x10001, 0x10000}, {INT32_MAX, INT32_MAX}, {0x8000, 0x10000},
        {0x2AAAAAAB, 6}, {46341, 46341}};
    const auto& pair = kWrapping[in.Byte() % std::size(kWrapping)];
    const bool swap = (in.Byte() & 1) != 0;
    args[1] = pair[swap ? 1 : 0];
    args[2] = pair[swap ? 0 : 1];
  }
}

// Hexstring's layout as the plug-in sees it; nullopt when a text's length word is negative.
std::optional<uint64_t> DumpLength(const std::vector<Shown>& texts, int32_t hexlen,
                                   int32_t linelen) {
  for (size_t i : {0u, 3u, 4u, 5u, 6u}) {
    if (texts[i].word < 0) return std::nullopt;
  }
  if (texts[0].bytes.empty() || hexlen <= 0 || linelen <= 0) return 0;
  return korrin::reference::ReferenceHexDumpLength({texts[0].bytes, hexlen, linelen, texts[3].bytes,
                                                    texts[4].bytes, texts[5].bytes,
                                                    texts[6].bytes});
}

// Calls whose result would be too large to be worth making: a dump or a block past a few
// hundred kilobytes costs the fuzzer far more than it teaches it. The largest stretch the dump's
// writers work in is 64 KiB (the periodic copies) and the scratch leaves the stack past 4 KiB,
// so smaller calls reach every path. A dump longer than the largest string is refused by the
// plug-in before it takes any memory, so those stay in.
constexpr uint64_t kLimit = 256 << 10;
constexpr uint64_t kLongestString = 2147483647;

bool TooLarge(const Target& t, const std::vector<host::Value>& args,
              const std::vector<Shown>& shown) {
  const std::string& name = t.method->name;
  if (name == "Hexstring" && args.size() == 7) {
    const std::optional<uint64_t> length =
        DumpLength(shown, std::get<int32_t>(args[1]), std::get<int32_t>(args[2]));
    return length && *length > kLimit && *length <= kLongestString;
  }
  if (name == "CloneMemoryBlock" && args.size() == 2)
    return std::get<int32_t>(args[1]) > static_cast<int32_t>(kLimit);
  return false;
}

// The bytes a method owes: `prefix`, then zeros up to `size` bytes; or nil.
struct Owed {
  bool nil = true;
  std::string_view prefix;
  size_t size = 0;
};

Owed OwedBytes(std::string_view prefix) { return {false, prefix, prefix.size()}; }

// A result's bytes, all of them, where the host keeps them; nullopt for nil.
std::optional<std::string_view> ResultBytes(const host::Value& result) {
  if (const auto* s = std::get_if<host::String>(&result); s && s->addr)
    return TheHost().BytesView(*s);
  if (const auto* m = std::get_if<host::MemoryBlock>(&result); m && m->addr)
    return TheHost().BytesView(*m);
  return std::nullopt;
}

bool Matches(const Owed& owed, std::string_view bytes) {
  return bytes.size() == owed.size && bytes.substr(0, owed.prefix.size()) == owed.prefix &&
         bytes.find_first_not_of('\0', owed.prefix.size()) == std::string_view::npos;
}

// The result every copying method owes for what it was shown; "" when it is right.
std::string WrongResult(const Target& t, const std::vector<host::Value>& args,
                        const std::vector<Shown>& shown, const host::Value& result) {
  if (!t.className.empty()) return {};
  const std::string& name = t.method->name;
  const std::optional<std::string_view> made = ResultBytes(result);
  Owed owed;
  if (name == "CloneString") {
    if (!shown[0].nil && shown[0].word > 0) owed = OwedBytes(shown[0].bytes);
  } else if (name == "StringToMemoryBlock" || (name == "CloneMemoryBlock" && args.size() == 1)) {
    if (!shown[0].nil && shown[0].word >= 0) owed = OwedBytes(shown[0].bytes);
  } else if (name == "MemoryBlockToString") {
    const int32_t n =
        args.size() == 1 ? shown[0].word : std::min(std::get<int32_t>(args[1]), shown[0].word);
    if (!shown[0].nil && n > 0) owed = OwedBytes(shown[0].bytes.substr(0, static_cast<size_t>(n)));
  } else if (name == "CloneMemoryBlock") {
    const int32_t len = std::get<int32_t>(args[1]);
    if (!shown[0].nil && len >= 0) {
      owed = OwedBytes(
          shown[0].bytes.substr(0, static_cast<size_t>(std::clamp(shown[0].word, 0, len))));
      owed.size = static_cast<size_t>(len);
    }
  } else if (name == "Hexstring" && args.size() == 7) {
    const std::optional<uint64_t> length =
        DumpLength(shown, std::get<int32_t>(args[1]), std::get<int32_t>(args[2]));
    // A NUL that a text puts into the dump ends it early: the length is an upper bound.
    if (!length || *length == 0 || *length > kLongestString) {
      if (made) return "a dump was made where none can be";
    } else if (made && made->size() > *length) {
      return "the dump is " + std::to_string(made->size()) + " bytes, its layout gives " +
             std::to_string(*length);
    }
    return {};
  } else {
    return {};
  }
  if (owed.nil) return made ? "a result where nil is owed" : "";
  if (!made) return "nil where " + std::to_string(owed.size) + " bytes are owed";
  if (!Matches(owed, *made))
    return "a result of " + std::to_string(made->size()) + " bytes where " +
           std::to_string(owed.size) + " other bytes are owed";
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<Target>& targets = Targets();
  if (targets.empty()) return 0;
  const Target* named = nullptr;
  if (const auto line = korrin::fuzz::FirstLine(data, size)) {
    for (const Target& t : targets) {
      if (t.name == line->name) named = &t;
    }
    if (named != nullptr) {
      data += line->body;
      size -= line->body;
    }
  }
  Input in(data, size);
  // An input that names no method (most of the fuzzer's own) still reaches one, by its first
  // byte; only named inputs keep their target when methods are added.
  const Target& target = named != nullptr ? *named : targets[in.Byte() % targets.size()];
  host::Host& h = TheHost();
  korrin::fake::ResetPlatform();

  host::Value receiver;
  if (!target.className.empty()) {
    receiver = Argument(in, target.className == "folderitem" ? "folderitem" : "object");
    // A receiver is never nil for a method call on an object... except where a method tolerates
    // it; keep both.
  }
  std::vector<host::Value> args;
  for (const auto& param : target.method->params) args.push_back(Argument(in, param.second));

  BendRecords(in, target, args);
  // What the plug-in is shown, seen where the host keeps it: its views stay good until the
  // accounting below drops the arguments.
  std::vector<Shown> shown;
  for (const host::Value& v : args) shown.push_back(ShownOf(v));

  std::string wrong;
  if (!TooLarge(target, args, shown)) {
    const host::Value result = h.CallDynamic(*target.method, args, receiver);
    wrong = WrongResult(target, args, shown, result);
  }

  std::vector<std::string> faults = h.CheckAccounting();
  if (!wrong.empty()) faults.push_back(wrong);
  h.ClearLog();  // one host serves every run: keep its log from growing
  if (!faults.empty()) {
    std::fprintf(stderr, "%s: the stand-in host found:\n", target.method->declaration.c_str());
    for (const std::string& f : faults) std::fprintf(stderr, "  %s\n", f.c_str());
    std::abort();
  }
  return 0;
}
