// Fuzzes every method the plug-in registers, global and extension alike, through the stand-in
// host: the input picks a method and its arguments (nil or real strings and memory blocks with
// chosen bytes, flush against guard pages; any 32-bit integer; any double bit pattern), and
// after every call the host's accounting must be clean. The fake platform makes the system
// services instantaneous and side-effect free.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/standin_host.h"
#include "methods/hex_dump.h"
#include "plugin/plugin.h"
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
  std::string Bytes() {
    size_t n = Byte();
    if (n == 255) n = 255 + Byte() * 16;  // now and then a longer run
    std::string out;
    while (n-- > 0 && pos_ < size_) out.push_back(static_cast<char>(data_[pos_++]));
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

struct Target {
  const host::DecodedMethod* method;
  std::string className;  // "" for a global method
};

host::Host& TheHost() {
  static host::Host* h = [] {
    auto* made = new host::Host;
    made->Load(&REALPluginMain);
    return made;
  }();
  return *h;
}

const std::vector<Target>& Targets() {
  static const std::vector<Target> targets = [] {
    std::vector<Target> all;
    for (const host::DecodedMethod& m : TheHost().GlobalMethods()) all.push_back({&m, ""});
    for (const host::DecodedClass& c : TheHost().Classes()) {
      for (const host::DecodedMethod& m : c.methods) all.push_back({&m, c.name});
    }
    return all;
  }();
  return targets;
}

int32_t Integer(Input& in) {
  switch (in.Byte() % 4) {
    case 0: return static_cast<int8_t>(in.Byte());
    case 1: return static_cast<int16_t>(in.Word());
    case 2: {
      constexpr int32_t kEdges[] = {0, 1, -1, 31, 32, 33, 255, 256, INT32_MAX, INT32_MIN};
      return kEdges[in.Byte() % std::size(kEdges)];
    }
    default: return static_cast<int32_t>(in.Word());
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
    return h.NewFolderItem(in.Bytes());
  }
  if (type == "picture") return nil ? host::Picture{} : h.NewPicture(1 + in.Byte() % 3);
  return nil ? host::Object{} : h.NewObject(1 + in.Byte() % 3);
}

// Arguments whose result would be too large to be worth making: a dump or a block past a few
// megabytes only slows the fuzzer down.
bool TooLarge(const Target& t, const std::vector<host::Value>& args) {
  constexpr int64_t kLimit = 8 << 20;
  const std::string& name = t.method->name;
  auto text = [&](size_t i) {
    const auto* s = std::get_if<host::String>(&args[i]);
    const std::string bytes = s != nullptr ? TheHost().Bytes(*s) : std::string();
    return static_cast<int32_t>(bytes.size());
  };
  if (name == "Hexstring" && args.size() == 7) {
    korrin::HexDumpLayout layout{};
    layout.input = {nullptr, text(0)};
    layout.hexlen = std::get<int32_t>(args[1]);
    layout.linelen = std::get<int32_t>(args[2]);
    layout.linestart = {nullptr, text(3)};
    layout.lineend = {nullptr, text(4)};
    layout.spacer = {nullptr, text(5)};
    layout.filler = {nullptr, text(6)};
    return korrin::HexDumpLength(layout) > kLimit;
  }
  if (name == "CloneMemoryBlock" && args.size() == 2) return std::get<int32_t>(args[1]) > kLimit;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const std::vector<Target>& targets = Targets();
  if (targets.empty()) return 0;
  const Target& target = targets[in.Byte() % targets.size()];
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

  if (!TooLarge(target, args)) h.CallDynamic(*target.method, args, receiver);

  const std::vector<std::string> faults = h.CheckAccounting();
  h.ClearLog();  // one host serves every run: keep its log from growing
  if (!faults.empty()) {
    std::fprintf(stderr, "%s: the stand-in host found:\n", target.method->declaration.c_str());
    for (const std::string& f : faults) std::fprintf(stderr, "  %s\n", f.c_str());
    std::abort();
  }
  return 0;
}
