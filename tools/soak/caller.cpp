#include "caller.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <variant>

#include "host/text.h"
#include "reference/hex_dump.h"

namespace soak {
namespace {

// A call of Delay whose arguments ask for at most 1 ms may take this long before it counts as
// a wait that should not have happened (scheduling under Wine included).
constexpr double kDelayLimitSeconds = 0.25;
// Dumps and blocks larger than this are not asked for: they only slow the run down.
constexpr std::uint64_t kLargestResult = 4u << 20;
constexpr std::uint64_t kLargestString = 2147483647;
// Bytes of a text shown in a report.
constexpr std::size_t kShownBytes = 24;

using Clock = std::chrono::steady_clock;

host::Value Nil(const std::string& type) {
  if (type == "string") return host::String{};
  if (type == "memoryblock") return host::MemoryBlock{};
  if (type == "folderitem") return host::FolderItem{};
  if (type == "picture") return host::Picture{};
  return host::Object{};
}

std::string KindOf(const host::Value& v) {
  if (std::holds_alternative<host::String>(v)) return "string";
  if (std::holds_alternative<host::MemoryBlock>(v)) return "memoryblock";
  if (std::holds_alternative<host::FolderItem>(v)) return "folderitem";
  if (std::holds_alternative<host::Picture>(v)) return "picture";
  return "object";
}

// The bytes quoted as the host side shows them, cut after kShownBytes, and their count.
std::string Shown(std::string_view bytes) {
  return host::Quoted(bytes, kShownBytes) + " (" + host::Plural(bytes.size(), "byte", "bytes") +
         ")";
}

}  // namespace

Caller::Caller(host::Host& h, std::uint64_t seed) : host_(h), draw_(seed) {
  const host::DecodedClass* instanceClass = nullptr;
  for (const host::DecodedClass& c : h.Classes()) {
    if (!c.extension) instanceClass = &c;
  }
  if (instanceClass != nullptr) instanceClass_ = instanceClass->name;
}

std::string Caller::Call(const Target& t) {
  args_.clear();
  made_.clear();
  std::string failure;
  try {
    failure = CallUnchecked(t);
  } catch (const std::exception& e) {
    failure = std::string("the host refused the call: ") + e.what();
  }
  std::vector<std::string> faults;
  try {
    faults = host_.CheckAccounting();
  } catch (const std::exception& e) {
    faults.push_back(std::string("the accounting check failed: ") + e.what());
  }
  host_.ClearLog();
  for (const std::string& f : faults) failure += (failure.empty() ? "" : "\n  ") + f;
  return failure;
}

std::string Caller::CallUnchecked(const Target& t) {
  switch (t.kind) {
    case Target::Constructor:
      host_.NewInstance(t.className);
      return {};
    case Target::Property: {
      const host::Instance inst = host_.NewInstance(t.className);
      const std::string type = host::ToLower(t.property->type);
      if (type == "integer") {
        host_.Property<std::int32_t>(inst, t.property->name);
      } else if (type == "double") {
        host_.Property<double>(inst, t.property->name);
      } else if (type == "boolean") {
        host_.Property<bool>(inst, t.property->name);
      } else if (type == "string") {
        host_.Property<host::String>(inst, t.property->name);
      } else {
        return "no reader for a property of type " + t.property->type;
      }
      return {};
    }
    case Target::Global:
    case Target::Method:
      break;
  }
  const host::DecodedMethod& m = *t.method;
  host::Value receiver;
  if (t.kind == Target::Method) {
    receiver = Receiver(host::ToLower(t.className));
    Note("on", receiver);
  }
  std::vector<host::Value> args;
  bool acceptable = false;
  for (int attempt = 0; !acceptable && attempt <= 20; ++attempt) {
    args.clear();
    for (const auto& param : m.params) args.push_back(Argument(m.name, param.second));
    acceptable = Acceptable(m.name, args);
  }
  if (!acceptable) return {};  // nothing small enough was drawn: skip
  for (std::size_t i = 0; i < args.size(); ++i) Note(m.params[i].first, args[i]);
  const auto start = Clock::now();
  host_.CallDynamic(m, args, receiver);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (m.name == "Delay" && seconds > kDelayLimitSeconds)
    return "Delay took " + std::to_string(seconds) + " s for a wait of at most 1 ms";
  return {};
}

host::Value Caller::Receiver(const std::string& cls) {
  if (d().Chance(5)) return Nil(cls);
  if (cls == "folderitem") return FolderItem();
  if (cls == "object") return AnyObject();
  return host_.NewInstance(instanceClass_);
}

host::Value Caller::Argument(const std::string& method, const std::string& type) {
  if (type == "integer") return DrawInteger(d());
  if (type == "double") return method == "Delay" ? DrawShortWait(d()) : DrawDouble(d());
  if (type == "boolean") return d().Chance(50);
  // Now and then the very object already passed in this call (a receiver compared with
  // itself, one string as several texts).
  if (d().Chance(10)) {
    for (const host::Value& v : made_) {
      if (type == "object" || KindOf(v) == type) return v;
    }
  }
  if (d().Chance(10)) return Nil(type);
  if (type == "string") return Remember(String());
  if (type == "memoryblock") return Remember(host_.NewMemoryBlock(DrawBytes(d()), Refs()));
  if (type == "folderitem") return FolderItem();
  if (type == "picture") return Remember(host_.NewPicture(Refs()));
  return AnyObject();
}

host::Value Caller::String() { return host_.NewString(DrawBytes(d()), DrawInteger(d()), Refs()); }

host::Value Caller::FolderItem() {
  if (d().Chance(10)) return Remember(host_.NewFolderItem(std::nullopt, Refs()));
  return Remember(host_.NewFolderItem(DrawPath(d()), Refs()));
}

host::Value Caller::AnyObject() {
  switch (d().Below(7)) {
    case 0:
      return Remember(String());
    case 1:
      return Remember(host_.NewMemoryBlock(DrawBytes(d()), Refs()));
    case 2:
      return FolderItem();
    case 3:
      return Remember(host_.NewPicture(Refs()));
    case 4:
      if (!instanceClass_.empty()) return Remember(host_.NewInstance(instanceClass_));
      [[fallthrough]];
    default:
      return Remember(host_.NewObject(Refs()));
  }
}

int Caller::Refs() { return d().Chance(70) ? 1 : 2 + static_cast<int>(d().Below(3)); }

host::Value Caller::Remember(host::Value v) {
  made_.push_back(v);
  return v;
}

// A dump longer than the largest string is refused by the plug-in at once and stays in.
bool Caller::Acceptable(const std::string& method, const std::vector<host::Value>& args) const {
  if (method == "Hexstring" && args.size() == 7) {
    std::string texts[7];
    for (std::size_t i : {0u, 3u, 4u, 5u, 6u}) {
      if (const auto* s = std::get_if<host::String>(&args[i])) texts[i] = host_.Bytes(*s);
    }
    const korrin::reference::ReferenceHexDumpArgs layout{texts[0],
                                                         std::get<std::int32_t>(args[1]),
                                                         std::get<std::int32_t>(args[2]),
                                                         texts[3],
                                                         texts[4],
                                                         texts[5],
                                                         texts[6]};
    if (layout.input.empty() || layout.hexlen <= 0 || layout.linelen <= 0) return true;
    const std::uint64_t length = korrin::reference::ReferenceHexDumpLength(layout);
    return length <= kLargestResult || length > kLargestString;
  }
  if (method == "CloneMemoryBlock" && args.size() == 2)
    return std::get<std::int32_t>(args[1]) <= static_cast<std::int32_t>(kLargestResult);
  return true;
}

void Caller::Note(const std::string& name, const host::Value& v) {
  args_ += args_.empty() ? "" : ", ";
  args_ += name + " = " + Show(v);
}

std::string Caller::Show(const host::Value& v) const {
  char buf[64];
  if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
  if (const auto* x = std::get_if<double>(&v)) {
    std::uint64_t bits;
    std::memcpy(&bits, x, sizeof bits);
    std::snprintf(buf, sizeof buf, "%.17g (bits 0x%016" PRIX64 ")", *x, bits);
    return buf;
  }
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const auto* s = std::get_if<host::String>(&v))
    return s->addr == 0 ? "nil string" : "string " + Shown(host_.Bytes(*s));
  if (const auto* m = std::get_if<host::MemoryBlock>(&v))
    return m->addr == 0 ? "nil memoryblock" : "memoryblock " + Shown(host_.Bytes(*m));
  if (const auto* f = std::get_if<host::FolderItem>(&v)) {
    if (f->addr == 0) return "nil folderitem";
    const auto path = host_.Path(*f);
    return path ? "folderitem " + Shown(*path) : "folderitem without a path";
  }
  if (const auto* p = std::get_if<host::Picture>(&v))
    return p->addr == 0 ? "nil picture" : "picture";
  if (const auto* o = std::get_if<host::Object>(&v)) return o->addr == 0 ? "nil object" : "object";
  if (const auto* n = std::get_if<host::Instance>(&v)) return n->addr == 0 ? "nil" : "instance";
  return "no value";
}

}  // namespace soak
