#include "standin_host.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "guarded_memory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {

Host* Host::current_ = nullptr;

namespace {

constexpr std::size_t kWord = sizeof(Address);
constexpr std::size_t kRecordWords = 8;  // every non-instance object record
constexpr std::size_t kClassWords = 18, kPropertyWords = 10, kMethodWords = 3;
constexpr std::int32_t kMaxListCount = 100000;
constexpr std::size_t kMaxText = 1 << 16;
// Freed objects stay reserved (and inaccessible) for a while, so that a stale handle is
// recognised as dead rather than mistaken for a newer object at the same address.
constexpr std::size_t kQuarantineObjects = 512;
constexpr std::size_t kQuarantineBytes = std::size_t{64} << 20;

// Words the host keeps in its records for itself: one tag per kind of object.
constexpr Address kTagString = 0x53747247, kTagMemoryBlock = 0x4d656d42,
                  kTagFolderItem = 0x466f6c64, kTagPicture = 0x50696374, kTagObject = 0x4f626a65;
constexpr unsigned char kStorageHeader = 0x7f;  // storage byte 0, the host's own

const std::vector<std::string> kServices = {
    "RegisterPluginVersion", "PluginRegisterClass",    "PluginRegisterClassExtension",
    "PluginRegisterMethod",  "StringGetCString",       "REALBuildString",
    "REALUnlockString",      "REALpathFromFolderItem", "newMemoryBlock",
    "memoryBlockGetPtr",     "memoryBlockGetSize",     "REALGetStringEncoding",
    "REALSetStringEncoding"};
const std::set<std::string, std::less<>> kFailable = {"REALBuildString", "newMemoryBlock",
                                                      "REALpathFromFolderItem", "StringGetCString"};

Address ReadWord(Address base, std::size_t i) {
  Address w;
  std::memcpy(&w, reinterpret_cast<const void*>(base + i * kWord), kWord);
  return w;
}
void WriteWord(Address base, std::size_t i, Address value) {
  std::memcpy(reinterpret_cast<void*>(base + i * kWord), &value, kWord);
}
std::int32_t Low32(Address w) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(w)); }
Address WordOf(std::int32_t v) { return static_cast<Address>(static_cast<std::intptr_t>(v)); }
std::uint64_t RawInt(std::int32_t v) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
}
std::uint64_t RawPtr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
Address AddressOf(const void* p) { return reinterpret_cast<Address>(p); }

template <class F>
Address CodeAddress(F f) {
  static_assert(sizeof(F) == sizeof(Address));
  Address a;
  std::memcpy(&a, &f, sizeof a);
  return a;
}

std::string Hex(std::uint64_t a) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(a));
  return buf;
}

std::string Quote(std::string_view bytes, std::size_t max = 40) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < max; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  if (bytes.size() > max) out += "...";
  return out + "\"";
}

std::optional<std::string> ReadText(Address p) {
  if (p == 0) return std::nullopt;
  const char* s = reinterpret_cast<const char*>(p);
  std::size_t n = 0;
  while (n < kMaxText && s[n] != '\0') ++n;
  if (n == kMaxText) return std::nullopt;
  return std::string(s, n);
}

// The kind of object a declared type names, for the host's own types of object; nothing for
// the scalar types and for class names.
std::optional<ObjectKind> HandleKindOf(std::string_view type) {
  static constexpr std::pair<std::string_view, ObjectKind> kHandleTypes[] = {
      {detail::kStringType, ObjectKind::String},
      {detail::kMemoryBlockType, ObjectKind::MemoryBlock},
      {detail::kFolderItemType, ObjectKind::FolderItem},
      {detail::kPictureType, ObjectKind::Picture},
      {detail::kObjectType, ObjectKind::Object},
  };
  for (const auto& [name, kind] : kHandleTypes)
    if (type == name) return kind;
  return std::nullopt;
}

const char* KindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::String:
      return "string";
    case ObjectKind::MemoryBlock:
      return "memory block";
    case ObjectKind::FolderItem:
      return "folder item";
    case ObjectKind::Picture:
      return "picture";
    case ObjectKind::Object:
      return "object";
    case ObjectKind::Instance:
      return "instance";
    case ObjectKind::None:
      break;
  }
  return "value";
}

std::vector<Address> ReadWords(Address base, std::size_t count) {
  std::vector<Address> words(count);
  for (std::size_t i = 0; i < count; ++i) words[i] = ReadWord(base, i);
  return words;
}

}  // namespace

// One object the host made, alive or freed (kept a while after death, see kQuarantine*).
struct HostObj {
  ObjectKind kind = ObjectKind::None;
  Address addr = 0;
  std::uint64_t serial = 0;
  bool live = true;
  bool leakReported = false;
  bool countWordReported = false;
  bool recordReported = false;
  std::int32_t refs = 0;
  int testRefs = 0;  // references held on the test's behalf
  std::string origin;
  std::unique_ptr<Address[]> record;  // non-instances
  std::vector<Address> expected;      // what the host last wrote into each record word
  detail::GuardedRegion storage, cstring, block, instanceMemory;
  std::string text;                 // string
  std::int32_t encoding = 0;        // string
  std::int32_t size = 0;            // memory block
  std::optional<std::string> path;  // folder item
  std::string className;            // instance
  std::int32_t dataOffset = 0, dataSize = 0;

  std::size_t Footprint() const {
    return storage.footprint() + cstring.footprint() + block.footprint() +
           instanceMemory.footprint() + (record ? kRecordWords * kWord : 0);
  }
};

struct Host::Impl {
  std::map<Address, std::unique_ptr<HostObj>> objects;  // by address, live and quarantined
  std::deque<Address> quarantine;
  std::size_t quarantineBytes = 0;
  std::uint64_t nextSerial = 1;

  std::vector<LogEntry> log;
  std::map<std::string, int, std::less<>> requests;
  std::set<std::string, std::less<>> withdrawn;
  std::map<std::string, int, std::less<>> failAt;  // service -> calls to go before the failing one
  std::vector<std::string> errors;

  std::optional<std::int32_t> version;
  int versionCount = 0;
  std::vector<DecodedClass> classes;
  std::vector<DecodedMethod> methods;
  std::set<Address> reportedRecords;
#ifdef _WIN32
  std::vector<HMODULE> libraries;
#else
  std::vector<void*> libraries;
#endif

  struct Scope {
    bool active = false;
    std::string what;
    std::uint64_t firstSerial = 0;
  } scope;
  std::string lastProperty;

  // --- errors and descriptions ---
  void Error(std::string message) {
    if (scope.active) message = "during " + scope.what + ": " + message;
    errors.push_back(std::move(message));
  }

  std::string Describe(const HostObj& o) const {
    std::string d = o.kind == ObjectKind::Instance ? o.className + " instance" : KindName(o.kind);
    d += " " + Hex(o.addr);
    switch (o.kind) {
      case ObjectKind::String:
        d += " " + Quote(o.text);
        break;
      case ObjectKind::MemoryBlock:
        d += " of " + std::to_string(o.size) + " bytes";
        break;
      case ObjectKind::FolderItem:
        d += o.path ? " " + Quote(*o.path) : " without a path";
        break;
      default:
        break;
    }
    return d + " (made by " + o.origin + ")";
  }

  // --- object life ---
  HostObj& Create(ObjectKind kind, std::string origin, std::int32_t refs, Address tag) {
    Evict();
    auto o = std::make_unique<HostObj>();
    o->kind = kind;
    o->serial = nextSerial++;
    o->origin = std::move(origin);
    o->refs = refs;
    if (kind != ObjectKind::Instance) {
      o->record = std::make_unique<Address[]>(kRecordWords);
      o->expected.assign(kRecordWords, 0);
      o->addr = AddressOf(o->record.get());
      SetWord(*o, 0, WordOf(refs));
      SetWord(*o, kind == ObjectKind::String ? 2 : 1, tag);
    }
    HostObj& ref = *o;
    if (kind != ObjectKind::Instance)
      objects[ref.addr] = std::move(o);
    else
      pendingInstance = std::move(o);
    return ref;
  }
  std::unique_ptr<HostObj> pendingInstance;  // an instance is filed once its address is known

  void SetWord(HostObj& o, std::size_t i, Address value) {
    WriteWord(o.addr, i, value);
    if (i < o.expected.size()) o.expected[i] = value;
  }

  void Kill(HostObj& o) {
    o.live = false;
    o.refs = 0;
    WriteWord(o.addr, 0, 0);
    o.storage.MakeInaccessible();
    o.cstring.MakeInaccessible();
    o.block.MakeInaccessible();
    o.instanceMemory.MakeInaccessible();
    quarantine.push_back(o.addr);
    quarantineBytes += o.Footprint();
  }

  // Only called before an object is made, so no HostObj disappears under a caller's feet.
  void Evict() {
    while (!quarantine.empty() &&
           (quarantine.size() > kQuarantineObjects || quarantineBytes > kQuarantineBytes)) {
      auto it = objects.find(quarantine.front());
      quarantine.pop_front();
      if (it == objects.end()) continue;
      quarantineBytes -= std::min(quarantineBytes, it->second->Footprint());
      objects.erase(it);
    }
  }

  void Release(HostObj& o, const std::string& who) {
    if (!o.live) {
      Error(who + ": " + Describe(o) + " was released twice");
      return;
    }
    if (scope.active && o.serial < scope.firstSerial)
      Error(who + ": released " + Describe(o) + ", which was only lent for the call");
    --o.refs;
    WriteWord(o.addr, 0, WordOf(o.refs));
    if (!o.expected.empty()) o.expected[0] = WordOf(o.refs);
    if (o.refs <= 0) Kill(o);
  }

  // The object's words must hold what the host put there; only the host writes them.
  void CheckRecord(HostObj& o) {
    if (!o.live) return;
    const Address count = ReadWord(o.addr, 0);
    if (count != WordOf(o.refs) && !o.countWordReported) {
      o.countWordReported = true;
      Error("the reference count word of " + Describe(o) + " reads " +
            std::to_string(Low32(count)) + " but the host counts " + std::to_string(o.refs) +
            ": only the host may write it");
    }
    if (o.recordReported) return;
    if (o.kind == ObjectKind::Instance) {
      const auto* header = reinterpret_cast<const unsigned char*>(o.addr);
      for (std::size_t i = kWord; i < static_cast<std::size_t>(o.dataOffset); ++i) {
        if (header[i] != 0) {
          o.recordReported = true;
          Error("byte " + std::to_string(i) + " of " + Describe(o) +
                " was written although it lies before the instance data (data offset " +
                std::to_string(o.dataOffset) + ")");
          break;
        }
      }
      return;
    }
    for (std::size_t i = 1; i < o.expected.size(); ++i) {
      if (ReadWord(o.addr, i) != o.expected[i]) {
        o.recordReported = true;
        Error("word " + std::to_string(i) + " of " + Describe(o) +
              " was changed behind the host's back");
        break;
      }
    }
  }

  HostObj* Find(Address a) {
    auto it = objects.find(a);
    return it == objects.end() ? nullptr : it->second.get();
  }
  const HostObj* Find(Address a) const {
    auto it = objects.find(a);
    return it == objects.end() ? nullptr : it->second.get();
  }

  // The handle a service was given: live and of the right kind, or an error is recorded.
  HostObj* Expect(const char* service, Address a, ObjectKind kind, bool nilAllowed) {
    if (a == 0) {
      if (!nilAllowed) Error(std::string(service) + ": given nil for a " + KindName(kind));
      return nullptr;
    }
    HostObj* o = Find(a);
    if (!o) {
      Error(std::string(service) + ": " + Hex(a) + " is not an object of this host");
      return nullptr;
    }
    if (!o->live) {
      Error(std::string(service) + ": given " + Describe(*o) + ", which was already freed");
      return nullptr;
    }
    if (o->kind != kind) {
      Error(std::string(service) + ": given " + Describe(*o) + " where a " + KindName(kind) +
            " belongs");
      return nullptr;
    }
    CheckRecord(*o);
    return o;
  }

  HostObj* MakeString(std::string_view bytes, std::int32_t encoding, std::string origin,
                      std::int32_t refs) {
    detail::GuardedRegion storage = detail::GuardedRegion::Allocate(bytes.size() + 1);
    if (!storage.valid()) return nullptr;
    storage.data()[0] = std::byte{kStorageHeader};
    if (!bytes.empty()) std::memcpy(storage.data() + 1, bytes.data(), bytes.size());
    storage.MakeReadOnly();  // host strings are immutable
    HostObj& o = Create(ObjectKind::String, std::move(origin), refs, kTagString);
    o.text = std::string(bytes);
    o.encoding = encoding;
    SetWord(o, 1, AddressOf(storage.data()));
    SetWord(o, 3, WordOf(static_cast<std::int32_t>(bytes.size())));
    SetWord(o, 4, WordOf(encoding));
    o.storage = std::move(storage);
    return &o;
  }

  HostObj* MakeBlock(std::string_view bytes, std::size_t size, std::string origin,
                     std::int32_t refs) {
    detail::GuardedRegion block = detail::GuardedRegion::Allocate(size);
    if (!block.valid()) return nullptr;
    if (!bytes.empty()) std::memcpy(block.data(), bytes.data(), bytes.size());
    HostObj& o = Create(ObjectKind::MemoryBlock, std::move(origin), refs, kTagMemoryBlock);
    o.size = static_cast<std::int32_t>(size);
    o.block = std::move(block);
    return &o;
  }

  std::string Origin(const char* service) const {
    return scope.active ? std::string(service) + " during " + scope.what : service;
  }

  bool ShouldFail(const char* service) {
    auto it = failAt.find(std::string_view(service));
    if (it == failAt.end()) return false;
    if (--it->second > 0) return false;
    failAt.erase(it);
    return true;
  }

  std::size_t LogCall(const char* service, std::vector<std::uint64_t> args) {
    log.push_back(LogEntry{LogEntry::Call, service, std::move(args), 0});
    return log.size() - 1;
  }

  // --- call scopes ---
  void BeginScope(std::string what) {
    if (scope.active)
      throw std::logic_error("cannot start " + what + " while " + scope.what + " is running");
    scope.active = true;
    scope.what = std::move(what);
    scope.firstSerial = nextSerial;
  }

  Address EndScope(ObjectKind kind, Address result) {
    const HostObj* taken = nullptr;
    if (kind != ObjectKind::None && result != 0) {
      HostObj* o = Find(result);
      if (!o || !o->live) {
        Error("returned " + (o ? Describe(*o) : Hex(result)) +
              ", which is not a live object of this host");
      } else if (o->serial < scope.firstSerial) {
        Error("returned " + Describe(*o) + ", which existed before the call: a result must be new");
      } else {
        if (kind != ObjectKind::Object && o->kind != kind)
          Error("returned " + Describe(*o) + " where a " + KindName(kind) + " was declared");
        if (o->refs != 1)
          Error("returned " + Describe(*o) + " holding " + std::to_string(o->refs) +
                " references; a new result holds exactly 1");
        o->testRefs += 1;  // the host holds the result for the test from now on
        taken = o;
      }
    }
    for (auto& [address, o] : objects) {
      if (o->live && o->serial >= scope.firstSerial && o.get() != taken && !o->leakReported) {
        o->leakReported = true;
        Error("left " + Describe(*o) + " with " + std::to_string(o->refs) +
              " reference(s) when it returned");
      }
    }
    scope.active = false;
    return result;
  }

  // --- registry ---
  bool IsTypeName(const std::string& lowered) const {
    if (IsKnownType(lowered)) return true;
    for (const DecodedClass& c : classes)
      if (!c.extension && ToLower(c.name) == lowered) return true;
    return false;
  }

  DecodedMethod DecodeMethod(Address row, const std::string& where) {
    DecodedMethod m;
    m.record = row;
    m.words = ReadWords(row, kMethodWords);
    m.function = m.words[0];
    const std::optional<std::string> text = ReadText(m.words[2]);
    if (!text) {
      Error(where + ": the declaration word does not point to a text");
      return m;
    }
    m.declaration = *text;
    std::string why;
    if (const std::optional<Declaration> d = ParseDeclaration(m.declaration, &why)) {
      m.name = d->name;
      m.params = d->params;
      m.result = d->result;
      m.parsed = true;
      for (const auto& [param, type] : m.params)
        if (!IsTypeName(type))
          Error(where + ": unknown type '" + type + "' in \"" + m.declaration + "\"");
      if (!m.result.empty() && !IsTypeName(m.result))
        Error(where + ": unknown type '" + m.result + "' in \"" + m.declaration + "\"");
    } else {
      Error(where + ": " + why);
    }
    if (m.function == 0) Error(where + ": \"" + m.declaration + "\" has no function");
    return m;
  }

  bool ListUsable(Address list, std::int32_t count, const std::string& what) {
    if (count < 0 || count > kMaxListCount) {
      Error(what + " count " + std::to_string(count) + " is not usable");
      return false;
    }
    if (count > 0 && list == 0) {
      Error(what + " count is " + std::to_string(count) + " but the list is null");
      return false;
    }
    return true;
  }

  void WriteDataOffset(Address record, std::int32_t offset) {
    WriteWord(record, 4, WordOf(offset));
    for (DecodedClass& c : classes)
      if (c.record == record && !c.extension) c.dataOffset = offset;
  }

  void DecodeClass(Address record, bool extension) {
    const char* service = extension ? "PluginRegisterClassExtension" : "PluginRegisterClass";
    if (record == 0) {
      Error(std::string(service) + ": given a null record");
      return;
    }
    DecodedClass c;
    c.record = record;
    c.extension = extension;
    c.words = ReadWords(record, kClassWords);
    c.version = Low32(c.words[0]);
    const std::optional<std::string> name = ReadText(c.words[1]);
    if (!name || name->empty()) Error(std::string(service) + ": the class record has no name");
    c.name = name.value_or("");
    const std::string where = std::string(service) + " " + c.name;
    c.dataSize = Low32(c.words[3]);
    if (c.dataSize < 0)
      Error(where + ": negative instance data size " + std::to_string(c.dataSize));
    c.constructor = c.words[5];
    const std::int32_t propertyCount = Low32(c.words[8]);
    if (ListUsable(c.words[7], propertyCount, where + ": property")) {
      for (std::int32_t i = 0; i < propertyCount; ++i) {
        DecodedProperty p;
        p.record = c.words[7] + static_cast<Address>(i) * kPropertyWords * kWord;
        p.words = ReadWords(p.record, kPropertyWords);
        const std::string at = where + " property " + std::to_string(i);
        const std::optional<std::string> pname = ReadText(p.words[1]);
        const std::optional<std::string> ptype = ReadText(p.words[2]);
        if (!pname || pname->empty()) Error(at + ": no name");
        if (!ptype || !IsKnownType(ToLower(*ptype))) Error(at + ": no known type");
        p.name = pname.value_or("");
        p.type = ptype.value_or("");
        p.getter = static_cast<std::intptr_t>(p.words[4]);
        p.parameter = Low32(p.words[6]);
        if (p.getter == 0)
          Error(at + " (" + p.name + "): the getter word is neither -1 nor a function");
        c.properties.push_back(std::move(p));
      }
    }
    const std::int32_t methodCount = Low32(c.words[10]);
    if (ListUsable(c.words[9], methodCount, where + ": method")) {
      for (std::int32_t i = 0; i < methodCount; ++i)
        c.methods.push_back(
            DecodeMethod(c.words[9] + static_cast<Address>(i) * kMethodWords * kWord,
                         where + " method " + std::to_string(i)));
    }
    if (extension) {
      c.dataOffset = Low32(c.words[4]);
      classes.push_back(std::move(c));
    } else {
      classes.push_back(std::move(c));
      WriteDataOffset(record, kDefaultDataOffset);
    }
  }

  // The records must stay as registered for as long as the plug-in is loaded.
  void CheckRegisteredRecords() {
    auto report = [&](Address record, const std::string& what) {
      if (reportedRecords.insert(record).second)
        errors.push_back("the registered record of " + what + " changed after registration");
    };
    auto methodsIntact = [&](const DecodedMethod& m, const std::string& what) {
      if (ReadWords(m.record, kMethodWords) != m.words) report(m.record, what);
    };
    for (const DecodedClass& c : classes) {
      std::vector<Address> now = ReadWords(c.record, kClassWords);
      if (!c.extension) {
        if (Low32(now[4]) != c.dataOffset && reportedRecords.insert(c.record + 4 * kWord).second)
          errors.push_back("the data offset word of class " + c.name + " reads " +
                           std::to_string(Low32(now[4])) + " but the host wrote " +
                           std::to_string(c.dataOffset));
        now[4] = c.words[4];
      }
      if (now != c.words) report(c.record, "class " + c.name);
      for (const DecodedProperty& p : c.properties)
        if (ReadWords(p.record, kPropertyWords) != p.words) report(p.record, c.name + "." + p.name);
      for (const DecodedMethod& m : c.methods) methodsIntact(m, c.name + "." + m.declaration);
    }
    for (const DecodedMethod& m : methods) methodsIntact(m, m.declaration);
  }

  // --- services ---
  static Impl* Current() { return Host::current_ ? Host::current_->impl_.get() : nullptr; }

  template <class T, class F>
  static T Serve(const char* service, T fallback, F&& body) noexcept {
    Impl* h = Current();
    if (!h) return fallback;
    try {
      return body(*h);
    } catch (const std::exception& e) {
      h->Error(std::string(service) + ": the host failed: " + e.what());
    } catch (...) {
      h->Error(std::string(service) + ": the host failed");
    }
    return fallback;
  }

  static void RegisterPluginVersion(std::int32_t version) {
    Serve("RegisterPluginVersion", 0, [&](Impl& h) {
      h.LogCall("RegisterPluginVersion", {RawInt(version)});
      h.version = version;
      ++h.versionCount;
      return 0;
    });
  }

  static void PluginRegisterClass(void* record) {
    Serve("PluginRegisterClass", 0, [&](Impl& h) {
      h.LogCall("PluginRegisterClass", {RawPtr(record)});
      h.DecodeClass(AddressOf(record), false);
      return 0;
    });
  }

  static void PluginRegisterClassExtension(void* record) {
    Serve("PluginRegisterClassExtension", 0, [&](Impl& h) {
      h.LogCall("PluginRegisterClassExtension", {RawPtr(record)});
      h.DecodeClass(AddressOf(record), true);
      return 0;
    });
  }

  static void PluginRegisterMethod(void* record) {
    Serve("PluginRegisterMethod", 0, [&](Impl& h) {
      h.LogCall("PluginRegisterMethod", {RawPtr(record)});
      if (!record) {
        h.Error("PluginRegisterMethod: given a null record");
        return 0;
      }
      h.methods.push_back(h.DecodeMethod(
          AddressOf(record), "PluginRegisterMethod " + std::to_string(h.methods.size())));
      return 0;
    });
  }

  static const char* StringGetCString(void* s) {
    return Serve(
        "StringGetCString", static_cast<const char*>(nullptr), [&](Impl& h) -> const char* {
          const std::size_t entry = h.LogCall("StringGetCString", {RawPtr(s)});
          if (h.ShouldFail("StringGetCString")) return nullptr;
          HostObj* o = h.Expect("StringGetCString", AddressOf(s), ObjectKind::String, true);
          if (!o) return nullptr;
          if (!o->cstring.valid()) {
            detail::GuardedRegion text = detail::GuardedRegion::Allocate(o->text.size() + 1);
            if (!text.valid()) return nullptr;
            std::memcpy(text.data(), o->text.data(), o->text.size());
            text.MakeReadOnly();
            o->cstring = std::move(text);
          }
          h.log[entry].result = RawPtr(o->cstring.data());
          return reinterpret_cast<const char*>(o->cstring.data());
        });
  }

  static void* REALBuildString(const char* bytes, std::int32_t length) {
    return Serve("REALBuildString", static_cast<void*>(nullptr), [&](Impl& h) -> void* {
      const std::size_t entry = h.LogCall("REALBuildString", {RawPtr(bytes), RawInt(length)});
      if (h.ShouldFail("REALBuildString")) return nullptr;
      if (length < 0) {
        h.Error("REALBuildString: negative length " + std::to_string(length));
        return nullptr;
      }
      if (!bytes && length > 0) {
        h.Error("REALBuildString: null bytes with length " + std::to_string(length));
        return nullptr;
      }
      HostObj* o =
          h.MakeString(std::string_view(bytes ? bytes : "", static_cast<std::size_t>(length)),
                       kNewStringEncoding, h.Origin("REALBuildString"), 1);
      if (!o) return nullptr;
      h.log[entry].result = o->addr;
      return reinterpret_cast<void*>(o->addr);
    });
  }

  static void REALUnlockString(void* s) {
    Serve("REALUnlockString", 0, [&](Impl& h) {
      h.LogCall("REALUnlockString", {RawPtr(s)});
      HostObj* o = h.Find(AddressOf(s));
      if (o && !o->live) {
        h.Release(*o, "REALUnlockString");  // records the double release
        return 0;
      }
      if ((o = h.Expect("REALUnlockString", AddressOf(s), ObjectKind::String, false)))
        h.Release(*o, "REALUnlockString");
      return 0;
    });
  }

  static void* REALpathFromFolderItem(void* f) {
    return Serve("REALpathFromFolderItem", static_cast<void*>(nullptr), [&](Impl& h) -> void* {
      const std::size_t entry = h.LogCall("REALpathFromFolderItem", {RawPtr(f)});
      if (h.ShouldFail("REALpathFromFolderItem")) return nullptr;
      HostObj* item =
          h.Expect("REALpathFromFolderItem", AddressOf(f), ObjectKind::FolderItem, true);
      if (!item || !item->path) return nullptr;
      const std::string path = *item->path;
      HostObj* o = h.MakeString(path, kNewStringEncoding, h.Origin("REALpathFromFolderItem"), 1);
      if (!o) return nullptr;
      h.log[entry].result = o->addr;
      return reinterpret_cast<void*>(o->addr);
    });
  }

  static void* newMemoryBlock(std::int32_t size) {
    return Serve("newMemoryBlock", static_cast<void*>(nullptr), [&](Impl& h) -> void* {
      const std::size_t entry = h.LogCall("newMemoryBlock", {RawInt(size)});
      if (h.ShouldFail("newMemoryBlock") || size < 0) return nullptr;
      HostObj* o = h.MakeBlock({}, static_cast<std::size_t>(size), h.Origin("newMemoryBlock"), 1);
      if (!o) return nullptr;
      // The host promises writable bytes, not zeros: a plug-in that counts on zeros shows.
      std::memset(o->block.data(), Host::kFreshBlockByte, static_cast<std::size_t>(size));
      h.log[entry].result = o->addr;
      return reinterpret_cast<void*>(o->addr);
    });
  }

  static void* memoryBlockGetPtr(void* m) {
    return Serve("memoryBlockGetPtr", static_cast<void*>(nullptr), [&](Impl& h) -> void* {
      const std::size_t entry = h.LogCall("memoryBlockGetPtr", {RawPtr(m)});
      HostObj* o = h.Expect("memoryBlockGetPtr", AddressOf(m), ObjectKind::MemoryBlock, false);
      if (!o) return nullptr;
      h.log[entry].result = RawPtr(o->block.data());
      return o->block.data();
    });
  }

  static std::int32_t memoryBlockGetSize(void* m) {
    return Serve("memoryBlockGetSize", std::int32_t{0}, [&](Impl& h) -> std::int32_t {
      const std::size_t entry = h.LogCall("memoryBlockGetSize", {RawPtr(m)});
      HostObj* o = h.Expect("memoryBlockGetSize", AddressOf(m), ObjectKind::MemoryBlock, false);
      if (!o) return 0;
      h.log[entry].result = RawInt(o->size);
      return o->size;
    });
  }

  static std::int32_t REALGetStringEncoding(void* s) {
    return Serve("REALGetStringEncoding", std::int32_t{0}, [&](Impl& h) -> std::int32_t {
      const std::size_t entry = h.LogCall("REALGetStringEncoding", {RawPtr(s)});
      HostObj* o = h.Expect("REALGetStringEncoding", AddressOf(s), ObjectKind::String, true);
      if (!o) return 0;
      h.log[entry].result = RawInt(o->encoding);
      return o->encoding;
    });
  }

  static void REALSetStringEncoding(void* s, std::int32_t encoding) {
    Serve("REALSetStringEncoding", 0, [&](Impl& h) {
      h.LogCall("REALSetStringEncoding", {RawPtr(s), RawInt(encoding)});
      if (HostObj* o = h.Expect("REALSetStringEncoding", AddressOf(s), ObjectKind::String, true)) {
        o->encoding = encoding;
        h.SetWord(*o, 4, WordOf(encoding));
      }
      return 0;
    });
  }

  static Address ServiceEntry(std::string_view name) {
    static const std::map<std::string, Address, std::less<>> kEntries = {
        {"RegisterPluginVersion", CodeAddress(&RegisterPluginVersion)},
        {"PluginRegisterClass", CodeAddress(&PluginRegisterClass)},
        {"PluginRegisterClassExtension", CodeAddress(&PluginRegisterClassExtension)},
        {"PluginRegisterMethod", CodeAddress(&PluginRegisterMethod)},
        {"StringGetCString", CodeAddress(&StringGetCString)},
        {"REALBuildString", CodeAddress(&REALBuildString)},
        {"REALUnlockString", CodeAddress(&REALUnlockString)},
        {"REALpathFromFolderItem", CodeAddress(&REALpathFromFolderItem)},
        {"newMemoryBlock", CodeAddress(&newMemoryBlock)},
        {"memoryBlockGetPtr", CodeAddress(&memoryBlockGetPtr)},
        {"memoryBlockGetSize", CodeAddress(&memoryBlockGetSize)},
        {"REALGetStringEncoding", CodeAddress(&REALGetStringEncoding)},
        {"REALSetStringEncoding", CodeAddress(&REALSetStringEncoding)},
    };
    auto it = kEntries.find(name);
    return it == kEntries.end() ? 0 : it->second;
  }

  // --- calls ---
  const DecodedClass& ClassOrThrow(std::string_view cls) const {
    for (auto it = classes.rbegin(); it != classes.rend(); ++it)
      if (EqualsIgnoringCase(it->name, cls)) return *it;
    throw std::logic_error("no class or extension named " + std::string(cls) + " is registered");
  }

  bool TypeMatches(const std::string& declared, const detail::ArgSpec& arg) const {
    if (arg.kind == ObjectKind::Instance) {
      for (const DecodedClass& c : classes)
        if (!c.extension && ToLower(c.name) == declared) return true;
      return false;
    }
    return !arg.type.empty() && declared == arg.type;
  }

  // A handle the test passes must be nil or a live object of the kind it claims to be.
  void CheckArgument(const detail::ArgSpec& arg, const std::string& what) const {
    if (arg.kind == ObjectKind::None || arg.handle == 0) return;
    const HostObj* o = Find(arg.handle);
    if (!o || !o->live)
      throw std::logic_error(what + ": " + Hex(arg.handle) + " is not a live object of this host");
    if (arg.kind != ObjectKind::Object && o->kind != arg.kind)
      throw std::logic_error(what + ": " + Describe(*o) + " is not a " + KindName(arg.kind));
  }

  void CheckReceiver(const DecodedClass& c, const detail::ArgSpec& receiver) const {
    // An extension of a class this host doesn't know takes any object.
    const ObjectKind wanted = c.extension
                                  ? HandleKindOf(ToLower(c.name)).value_or(ObjectKind::Object)
                                  : ObjectKind::Instance;
    if (wanted != ObjectKind::Object && receiver.kind != wanted &&
        receiver.kind != ObjectKind::Object)
      throw std::logic_error("the receiver of a " + c.name + " method must be a " +
                             KindName(wanted));
    CheckArgument(receiver, "the receiver");
    if (receiver.handle == 0) return;
    const HostObj& o = *Find(receiver.handle);
    if (wanted != ObjectKind::Object && o.kind != wanted)
      throw std::logic_error("the receiver " + Describe(o) + " is not a " + KindName(wanted));
    if (wanted == ObjectKind::Instance && !EqualsIgnoringCase(o.className, c.name))
      throw std::logic_error("the receiver " + Describe(o) + " is not a " + c.name);
  }

  static std::string Signature(const DecodedMethod& m) { return "\"" + m.declaration + "\""; }
};

// ---------------------------------------------------------------------------------------------

Host::Host() : impl_(std::make_unique<Impl>()) {
  if (current_) throw std::logic_error("another stand-in host is still current");
  current_ = this;
}

Host::~Host() {
  if (current_ == this) current_ = nullptr;
  impl_->objects.clear();
  impl_->pendingInstance.reset();
  for (auto library : impl_->libraries) {
#ifdef _WIN32
    FreeLibrary(library);
#else
    dlclose(library);
#endif
  }
}

void* Host::Resolve(const char* name) {
  Impl* h = Impl::Current();
  if (!h) return nullptr;
  try {
    if (!name) {
      h->log.push_back(LogEntry{LogEntry::Resolve, "", {}, 0});
      h->Error("the resolver was asked for a null name");
      return nullptr;
    }
    const std::string key(name);
    h->log.push_back(LogEntry{LogEntry::Resolve, key, {}, 0});
    ++h->requests[key];
    if (h->withdrawn.count(key)) return nullptr;
    const Address entry = Impl::ServiceEntry(key);
    if (!entry) {
      h->Error("the resolver was asked for \"" + key + "\", which this host does not offer");
      return nullptr;
    }
    h->log.back().result = entry;
    return reinterpret_cast<void*>(entry);
  } catch (...) {
    return nullptr;
  }
}

const std::vector<std::string>& Host::ServiceNames() { return kServices; }

void Host::Withdraw(const std::string& service) { impl_->withdrawn.insert(service); }
void Host::Restore(const std::string& service) { impl_->withdrawn.erase(service); }
void Host::WithdrawAll() { impl_->withdrawn.insert(kServices.begin(), kServices.end()); }
void Host::RestoreAll() { impl_->withdrawn.clear(); }

int Host::RequestCount(const std::string& service) const {
  auto it = impl_->requests.find(service);
  return it == impl_->requests.end() ? 0 : it->second;
}

const std::vector<LogEntry>& Host::Log() const { return impl_->log; }
void Host::ClearLog() { impl_->log.clear(); }

std::vector<LogEntry> Host::Calls(const std::string& service) const {
  std::vector<LogEntry> out;
  for (const LogEntry& e : impl_->log)
    if (e.kind == LogEntry::Call && e.name == service) out.push_back(e);
  return out;
}

void Host::FailNth(const std::string& service, int k) {
  if (!kFailable.count(service))
    throw std::invalid_argument("FailNth: " + service + " cannot be made to fail");
  if (k < 0) throw std::invalid_argument("FailNth: k must be 1 or more (0 disarms)");
  if (k == 0)
    impl_->failAt.erase(service);
  else
    impl_->failAt[service] = k;
}

void Host::Load(PluginEntry entry) {
  if (!entry) throw std::invalid_argument("Load: null entry point");
  impl_->BeginScope("REALPluginMain");
  entry(&Host::Resolve);
  impl_->EndScope(ObjectKind::None, 0);
}

bool Host::LoadLibraryFile(const std::string& path, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
#ifdef _WIN32
  HMODULE library = LoadLibraryA(path.c_str());
  if (!library)
    return fail("cannot load " + path + " (Windows error " + std::to_string(GetLastError()) + ")");
  FARPROC entry = GetProcAddress(library, "REALPluginMain");
  if (!entry) {
    FreeLibrary(library);
    return fail(path + " exports no REALPluginMain: not a plug-in");
  }
#else
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    return fail("cannot load " + path + (why ? std::string(": ") + why : std::string()));
  }
  void* entry = dlsym(library, "REALPluginMain");
  if (!entry) {
    dlclose(library);
    return fail(path + " exports no REALPluginMain: not a plug-in");
  }
#endif
  impl_->libraries.push_back(library);
  Load(detail::FunctionAt<PluginEntry>(CodeAddress(entry)));
  return true;
}

std::optional<std::int32_t> Host::AnnouncedVersion() const { return impl_->version; }
int Host::VersionAnnouncements() const { return impl_->versionCount; }
const std::vector<DecodedClass>& Host::Classes() const { return impl_->classes; }
const std::vector<DecodedMethod>& Host::GlobalMethods() const { return impl_->methods; }

std::vector<const DecodedMethod*> Host::FindMethods(std::string_view cls,
                                                    std::string_view name) const {
  std::vector<const DecodedMethod*> out;
  auto collect = [&](const std::vector<DecodedMethod>& list) {
    for (const DecodedMethod& m : list)
      if (m.parsed && EqualsIgnoringCase(m.name, name)) out.push_back(&m);
  };
  if (cls.empty()) {
    collect(impl_->methods);
  } else {
    for (const DecodedClass& c : impl_->classes)
      if (EqualsIgnoringCase(c.name, cls)) collect(c.methods);
  }
  return out;
}

const DecodedClass* Host::FindClass(std::string_view name) const {
  for (auto it = impl_->classes.rbegin(); it != impl_->classes.rend(); ++it)
    if (EqualsIgnoringCase(it->name, name)) return &*it;
  return nullptr;
}

namespace {
std::int32_t CheckedRefs(int refs) {
  if (refs < 1) throw std::invalid_argument("an object the test makes holds at least 1 reference");
  return refs;
}
}  // namespace

String Host::NewString(std::string_view bytes, std::int32_t encoding, int refs) {
  if (bytes.size() > 0x7fffffff) throw std::invalid_argument("NewString: too long");
  HostObj* o = impl_->MakeString(bytes, encoding, "the test", CheckedRefs(refs));
  if (!o) throw std::bad_alloc();
  o->testRefs = refs;
  return String{o->addr};
}

MemoryBlock Host::NewMemoryBlock(std::string_view bytes, int refs) {
  if (bytes.size() > 0x7fffffff) throw std::invalid_argument("NewMemoryBlock: too long");
  HostObj* o = impl_->MakeBlock(bytes, bytes.size(), "the test", CheckedRefs(refs));
  if (!o) throw std::bad_alloc();
  o->testRefs = refs;
  return MemoryBlock{o->addr};
}

FolderItem Host::NewFolderItem(std::optional<std::string> path, int refs) {
  HostObj& o = impl_->Create(ObjectKind::FolderItem, "the test", CheckedRefs(refs), kTagFolderItem);
  o.path = std::move(path);
  o.testRefs = refs;
  return FolderItem{o.addr};
}

Picture Host::NewPicture(int refs) {
  HostObj& o = impl_->Create(ObjectKind::Picture, "the test", CheckedRefs(refs), kTagPicture);
  o.testRefs = refs;
  return Picture{o.addr};
}

Object Host::NewObject(int refs) {
  HostObj& o = impl_->Create(ObjectKind::Object, "the test", CheckedRefs(refs), kTagObject);
  o.testRefs = refs;
  return Object{o.addr};
}

Instance Host::NewInstance(const std::string& className) {
  Impl& h = *impl_;
  const DecodedClass* c = FindClass(className);
  if (!c || c->extension)
    throw std::logic_error("NewInstance: no class named " + className + " is registered");
  const std::int32_t written = Low32(ReadWord(c->record, 4));
  if (written != c->dataOffset)
    h.Error("the data offset word of class " + c->name + " reads " + std::to_string(written) +
            " but the host wrote " + std::to_string(c->dataOffset));
  const auto offset = static_cast<std::size_t>(c->dataOffset);
  const auto size = static_cast<std::size_t>(std::max<std::int32_t>(c->dataSize, 0));
  // The instance starts on a word boundary with its data ending as close to the guard page as
  // that allows.
  detail::GuardedRegion memory = detail::GuardedRegion::Allocate(offset + size + kWord - 1);
  if (!memory.valid()) throw std::bad_alloc();
  const Address end = AddressOf(memory.data()) + memory.size();
  const Address at = (end - offset - size) / kWord * kWord;

  HostObj& o = h.Create(ObjectKind::Instance, "the test", 1, 0);
  std::unique_ptr<HostObj> owned = std::move(h.pendingInstance);
  o.addr = at;
  o.className = c->name;
  o.dataOffset = c->dataOffset;
  o.dataSize = static_cast<std::int32_t>(size);
  o.instanceMemory = std::move(memory);
  o.testRefs = 1;
  WriteWord(at, 0, WordOf(1));
  h.objects[at] = std::move(owned);

  if (c->constructor) {
    const Address constructor = c->constructor;
    h.BeginScope(c->name + " constructor");
    detail::FunctionAt<void (*)(void*)>(constructor)(reinterpret_cast<void*>(at));
    h.EndScope(ObjectKind::None, 0);
  }
  return Instance{at};
}

void Host::SetDataOffset(const std::string& className, std::int32_t offset) {
  const DecodedClass* c = FindClass(className);
  if (!c || c->extension)
    throw std::logic_error("SetDataOffset: no class named " + className + " is registered");
  if (offset < static_cast<std::int32_t>(kWord))
    throw std::invalid_argument(
        "SetDataOffset: the data must not overlap the reference count word");
  impl_->WriteDataOffset(c->record, offset);
}

namespace {
const HostObj& LiveOrThrow(const HostObj* o, Address a, ObjectKind kind, const char* what) {
  if (!o || !o->live || o->kind != kind)
    throw std::logic_error(std::string(what) + ": " + Hex(a) + " is not a live " + KindName(kind));
  return *o;
}
}  // namespace

std::string Host::Bytes(String s) const {
  if (!s.addr) return {};
  return LiveOrThrow(impl_->Find(s.addr), s.addr, ObjectKind::String, "Bytes").text;
}

std::int32_t Host::Encoding(String s) const {
  if (!s.addr) return 0;
  return LiveOrThrow(impl_->Find(s.addr), s.addr, ObjectKind::String, "Encoding").encoding;
}

std::string Host::Bytes(MemoryBlock m) const {
  if (!m.addr) return {};
  const HostObj& o = LiveOrThrow(impl_->Find(m.addr), m.addr, ObjectKind::MemoryBlock, "Bytes");
  return std::string(reinterpret_cast<const char*>(o.block.data()), o.block.size());
}

std::int32_t Host::Size(MemoryBlock m) const {
  if (!m.addr) return 0;
  return LiveOrThrow(impl_->Find(m.addr), m.addr, ObjectKind::MemoryBlock, "Size").size;
}

// Only a faulty host makes these; they let a test show what the plug-in does with one.
void Host::SetLengthWord(String s, std::int32_t length) {
  HostObj* o = impl_->Find(s.addr);
  LiveOrThrow(o, s.addr, ObjectKind::String, "SetLengthWord");
  impl_->SetWord(*o, 3, WordOf(length));
}

void Host::SetSizeWord(MemoryBlock m, std::int32_t size) {
  HostObj* o = impl_->Find(m.addr);
  LiveOrThrow(o, m.addr, ObjectKind::MemoryBlock, "SetSizeWord");
  o->size = size;
}

std::optional<std::string> Host::Path(FolderItem f) const {
  if (!f.addr) return std::nullopt;
  return LiveOrThrow(impl_->Find(f.addr), f.addr, ObjectKind::FolderItem, "Path").path;
}

std::int32_t Host::RefCount(Address obj) const {
  const HostObj* o = impl_->Find(obj);
  if (!o) throw std::logic_error("RefCount: " + Hex(obj) + " is not an object of this host");
  return o->live ? o->refs : 0;
}

bool Host::IsLive(Address obj) const {
  const HostObj* o = impl_->Find(obj);
  return o && o->live;
}

int Host::LiveObjectCount() const {
  int live = 0;
  for (const auto& [address, o] : impl_->objects) live += o->live ? 1 : 0;
  return live;
}

std::string Host::Describe(Address obj) const {
  const HostObj* o = impl_->Find(obj);
  if (!o) return Hex(obj) + " (not an object of this host)";
  return impl_->Describe(*o) + (o->live ? "" : ", freed");
}

std::vector<std::string> Host::Errors() const { return impl_->errors; }

std::vector<std::string> Host::CheckAccounting() {
  Impl& h = *impl_;
  if (h.scope.active) throw std::logic_error("CheckAccounting while " + h.scope.what + " runs");
  // Only what can still matter: live objects, and freed ones the test still holds. The
  // quarantined dead stay behind for later double-release checks.
  std::vector<HostObj*> all;
  for (auto& [address, o] : h.objects) {
    if (o->live || o->testRefs > 0) all.push_back(o.get());
  }
  std::sort(all.begin(), all.end(),
            [](const HostObj* a, const HostObj* b) { return a->serial < b->serial; });

  for (HostObj* o : all) h.CheckRecord(*o);
  h.CheckRegisteredRecords();

  for (HostObj* o : all) {
    const int held = std::exchange(o->testRefs, 0);
    for (int i = 0; i < held; ++i) {
      if (!o->live) {
        h.Error(h.Describe(*o) + " was freed while the test still held " +
                std::to_string(held - i) + " reference(s) to it");
        break;
      }
      h.Release(*o, "the test");
    }
  }

  std::vector<std::string> findings = std::move(h.errors);
  h.errors.clear();
  for (HostObj* o : all) {
    if (!o->live) continue;
    if (!o->leakReported)
      findings.push_back("leaked: " + h.Describe(*o) + " still holds " + std::to_string(o->refs) +
                         " reference(s)");
    h.Kill(*o);
  }
  return findings;
}

Address Host::InstanceData(Instance inst) const {
  const HostObj& o =
      LiveOrThrow(impl_->Find(inst.addr), inst.addr, ObjectKind::Instance, "InstanceData");
  return o.addr + static_cast<Address>(o.dataOffset);
}

// --- typed calls ---

const DecodedMethod& Host::PrepareCall(std::string_view cls, std::string_view name,
                                       const detail::ArgSpec* args, std::size_t count,
                                       std::string_view result, bool hasReceiver) {
  Impl& h = *impl_;
  const DecodedClass* owner = cls.empty() ? nullptr : &h.ClassOrThrow(cls);
  const std::string display = owner ? owner->name + "." + std::string(name) : std::string(name);
  const std::vector<const DecodedMethod*> candidates = FindMethods(cls, name);
  if (candidates.empty()) throw std::logic_error("no method " + display + " is registered");

  const std::size_t first = hasReceiver ? 1 : 0;
  const DecodedMethod* chosen = nullptr;
  const DecodedMethod* otherResult = nullptr;
  for (const DecodedMethod* m : candidates) {  // the latest registration wins
    if (m->params.size() != count - first) continue;
    bool same = true;
    for (std::size_t i = 0; i < m->params.size(); ++i)
      same = same && h.TypeMatches(m->params[i].second, args[first + i]);
    if (!same) continue;
    const detail::ArgSpec asResult{
        result, result == detail::kInstanceType ? ObjectKind::Instance : ObjectKind::None, 0};
    const bool resultMatches =
        result.empty() ? m->result.empty() : h.TypeMatches(m->result, asResult);
    if (resultMatches)
      chosen = m;
    else
      otherResult = m;
  }
  if (!chosen) {
    std::string known;
    for (const DecodedMethod* m : candidates) known += " " + Impl::Signature(*m);
    std::string given;
    for (std::size_t i = first; i < count; ++i)
      given += (i > first ? ", " : "") + std::string(args[i].type);
    if (otherResult)
      throw std::logic_error(display + " is declared " + Impl::Signature(*otherResult) +
                             ": its result is not " +
                             (result.empty() ? std::string("empty") : std::string(result)));
    throw std::logic_error("no overload of " + display + " takes (" + given +
                           "); registered:" + known);
  }
  if (owner) h.CheckReceiver(*owner, args[0]);
  for (std::size_t i = first; i < count; ++i)
    h.CheckArgument(args[i], "argument " + std::to_string(i - first + 1) + " of " + display);
  if (!chosen->function) throw std::logic_error(display + " has no function to call");
  h.BeginScope(display);
  return *chosen;
}

Host::PropertyPlan Host::PrepareProperty(Instance inst, std::string_view name,
                                         std::string_view type, std::size_t width) {
  Impl& h = *impl_;
  const HostObj& o = LiveOrThrow(h.Find(inst.addr), inst.addr, ObjectKind::Instance, "Property");
  const DecodedClass& c = h.ClassOrThrow(o.className);
  const DecodedProperty* p = nullptr;
  for (const DecodedProperty& candidate : c.properties)
    if (EqualsIgnoringCase(candidate.name, name)) p = &candidate;
  if (!p) throw std::logic_error(c.name + " has no property " + std::string(name));
  if (ToLower(p->type) != type)
    throw std::logic_error(c.name + "." + p->name + " is declared " + p->type + ", not " +
                           std::string(type));
  h.lastProperty = c.name + "." + p->name;
  if (p->getter != -1) {
    if (p->getter == 0) {
      h.Error(h.lastProperty + " has neither a getter nor -1 in its getter word");
      return PropertyPlan{true, false, 0};
    }
    h.BeginScope(h.lastProperty + " getter");
    return PropertyPlan{false, true, static_cast<Address>(p->getter)};
  }
  h.CheckRecord(*h.Find(inst.addr));
  if (p->parameter < 0 ||
      static_cast<std::size_t>(p->parameter) + width > static_cast<std::size_t>(o.dataSize)) {
    h.Error(h.lastProperty + ": offset " + std::to_string(p->parameter) + " (" +
            std::to_string(width) + " bytes) lies outside the " + std::to_string(o.dataSize) +
            " bytes of instance data");
    return PropertyPlan{true, false, 0};
  }
  return PropertyPlan{true, true, o.addr + static_cast<Address>(o.dataOffset + p->parameter)};
}

Address Host::FinishCall(ObjectKind resultKind, Address result) {
  return impl_->EndScope(resultKind, result);
}

bool Host::BooleanResult(std::uint8_t byte) {
  if (byte > 1)
    impl_->Error("returned the byte " + std::to_string(byte) +
                 " as a boolean: only 0 and 1 are booleans");
  return byte != 0;
}

void Host::NoteDirectBoolean(std::uint8_t byte) {
  if (byte > 1)
    impl_->Error(impl_->lastProperty + " holds the byte " + std::to_string(byte) +
                 ": only 0 and 1 are booleans");
}

// --- dynamic calls ---

namespace {

detail::ArgSpec SpecOfValue(const Value& v) {
  return std::visit(
      [](const auto& x) -> detail::ArgSpec {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return detail::ArgSpec{};
        else
          return detail::SpecOf(x);
      },
      v);
}

// Arguments laid out as the platform's C calling convention passes them, so one fixed, wide
// signature per result type reaches any registered function: the callee reads only the
// arguments it declares, and the caller clears what it pushed.
#if defined(__i386__)
constexpr bool kDynamicCalls = true;
struct Frame {
  std::uint32_t words[32] = {};
  std::size_t used = 0;
  bool Word(std::uint64_t v) {
    if (used >= 32) return false;
    words[used++] = static_cast<std::uint32_t>(v);
    return true;
  }
  bool Integer(std::uint64_t v) { return Word(v); }
  bool Real(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return Word(bits) && Word(bits >> 32);
  }
};
template <class R, std::size_t... I>
R CallFrameImpl(Address fn, const Frame& f, std::index_sequence<I...>) {
  using F = R (*)(decltype((void)I, std::uint32_t{})...);
  return detail::FunctionAt<F>(fn)(f.words[I]...);
}
template <class R>
R CallFrame(Address fn, const Frame& f) {
  return CallFrameImpl<R>(fn, f, std::make_index_sequence<32>{});
}
#elif defined(__x86_64__) && !defined(_WIN32)
constexpr bool kDynamicCalls = true;
// System V: the first six integer-class arguments in registers, the first eight doubles in
// vector registers, everything else on the stack in order.
struct Frame {
  std::uint64_t gp[6] = {};
  double fp[8] = {};
  std::uint64_t stack[16] = {};
  std::size_t gpUsed = 0, fpUsed = 0, stackUsed = 0;
  bool Stack(std::uint64_t v) {
    if (stackUsed >= 16) return false;
    stack[stackUsed++] = v;
    return true;
  }
  bool Integer(std::uint64_t v) {
    if (gpUsed >= 6) return Stack(v);
    gp[gpUsed++] = v;
    return true;
  }
  bool Real(double d) {
    if (fpUsed < 8) {
      fp[fpUsed++] = d;
      return true;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return Stack(bits);
  }
};
template <class R, class G, class D, class S>
struct FrameCaller;
template <class R, std::size_t... G, std::size_t... D, std::size_t... S>
struct FrameCaller<R, std::index_sequence<G...>, std::index_sequence<D...>,
                   std::index_sequence<S...>> {
  static R Call(Address fn, const Frame& f) {
    using F = R (*)(decltype((void)G, std::uint64_t{})..., decltype((void)D, double{})...,
                    decltype((void)S, std::uint64_t{})...);
    return detail::FunctionAt<F>(fn)(f.gp[G]..., f.fp[D]..., f.stack[S]...);
  }
};
template <class R>
R CallFrame(Address fn, const Frame& f) {
  return FrameCaller<R, std::make_index_sequence<6>, std::make_index_sequence<8>,
                     std::make_index_sequence<16>>::Call(fn, f);
}
#else
constexpr bool kDynamicCalls = false;
struct Frame {
  bool Integer(std::uint64_t) { return false; }
  bool Real(double) { return false; }
};
template <class R>
R CallFrame(Address, const Frame&) {
  throw std::logic_error("dynamic calls are not supported on this platform");
}
#endif

bool Push(Frame& frame, const Value& v) {
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return false;
        else if constexpr (std::is_same_v<T, double>)
          return frame.Real(x);
        else if constexpr (std::is_same_v<T, bool>)
          return frame.Integer(x ? 1 : 0);
        else if constexpr (std::is_same_v<T, std::int32_t>)
          return frame.Integer(RawInt(x));
        else
          return frame.Integer(x.addr);
      },
      v);
}

}  // namespace

Value Host::CallDynamic(const DecodedMethod& method, std::span<const Value> args,
                        const Value& receiver) {
  if (!kDynamicCalls) throw std::logic_error("dynamic calls are not supported on this platform");
  Impl& h = *impl_;
  const DecodedClass* owner = nullptr;
  bool known = false;
  for (const DecodedMethod& m : h.methods) known = known || &m == &method;
  for (const DecodedClass& c : h.classes)
    for (const DecodedMethod& m : c.methods)
      if (&m == &method) known = true, owner = &c;
  if (!known) throw std::logic_error("CallDynamic: not a method registered with this host");
  if (!method.parsed)
    throw std::logic_error("CallDynamic: " + method.declaration + " does not parse");
  const std::string display = owner ? owner->name + "." + method.name : method.name;
  if (args.size() != method.params.size())
    throw std::logic_error(display + " takes " + std::to_string(method.params.size()) +
                           " argument(s), not " + std::to_string(args.size()));
  std::vector<detail::ArgSpec> specs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    specs.push_back(SpecOfValue(args[i]));
    if (!h.TypeMatches(method.params[i].second, specs.back()))
      throw std::logic_error("argument " + std::to_string(i + 1) + " of " + display + " must be " +
                             method.params[i].second);
    h.CheckArgument(specs.back(), "argument " + std::to_string(i + 1) + " of " + display);
  }
  Frame frame;
  if (owner) {
    const detail::ArgSpec r = SpecOfValue(receiver);
    if (r.kind == ObjectKind::None) throw std::logic_error(display + " needs a receiver");
    h.CheckReceiver(*owner, r);
    Push(frame, receiver);
  }
  for (const Value& v : args)
    if (!Push(frame, v))
      throw std::logic_error(display + ": too many arguments for a dynamic call");
  if (!method.function) throw std::logic_error(display + " has no function to call");

  const std::string& result = method.result;
  ObjectKind kind = ObjectKind::None;
  if (const std::optional<ObjectKind> handle = HandleKindOf(result))
    kind = *handle;
  else if (!result.empty() && result != "integer" && result != "double" && result != "boolean")
    kind = ObjectKind::Instance;

  h.BeginScope(display);
  const Address fn = method.function;
  if (result.empty()) {
    CallFrame<void>(fn, frame);
    h.EndScope(ObjectKind::None, 0);
    return std::monostate{};
  }
  if (result == "integer") {
    const std::int32_t v = CallFrame<std::int32_t>(fn, frame);
    h.EndScope(ObjectKind::None, 0);
    return v;
  }
  if (result == "double") {
    const double v = CallFrame<double>(fn, frame);
    h.EndScope(ObjectKind::None, 0);
    return v;
  }
  if (result == "boolean") {
    const bool v = BooleanResult(CallFrame<std::uint8_t>(fn, frame));
    h.EndScope(ObjectKind::None, 0);
    return v;
  }
  const Address a = h.EndScope(kind, AddressOf(CallFrame<void*>(fn, frame)));
  switch (kind) {
    case ObjectKind::String:
      return String{a};
    case ObjectKind::MemoryBlock:
      return MemoryBlock{a};
    case ObjectKind::FolderItem:
      return FolderItem{a};
    case ObjectKind::Picture:
      return Picture{a};
    case ObjectKind::Instance:
      return Instance{a};
    default:
      return Object{a};
  }
}

}  // namespace host
