// The host services a plug-in reaches through the resolver, and the resolver itself. Every
// entry point serves whichever host is current when it is called. Service callbacks never
// throw: they record a fault and answer nil or 0.
#include "services.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "host_impl.h"
#include "memory_probe.h"
#include "text.h"
#include "words.h"

namespace host {
namespace {

std::uint64_t RawPtr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

using Impl = Host::Impl;

// Longer than any name a host offers, by far: a name without an end within it is a fault.
constexpr std::size_t kMaxServiceName = 4096;

template <class T, class F>
T Serve(const char* service, T fallback, F&& body) noexcept {
  Impl* h = Impl::Current();
  if (!h) return fallback;
  try {
    return body(*h);
  } catch (const std::exception& e) {
    h->AddFault(std::string(service) + ": the host failed: " + e.what());
  } catch (...) {
    h->AddFault(std::string(service) + ": the host failed");
  }
  return fallback;
}

std::size_t LogCall(Impl& h, const char* service, std::vector<std::uint64_t> args) {
  h.resolver.log.push_back(LogEntry{LogEntry::Call, service, std::move(args), 0});
  return h.resolver.log.size() - 1;
}

bool ShouldFail(Impl& h, const char* service) {
  auto& failAt = h.resolver.failAt;
  auto it = failAt.find(std::string_view(service));
  if (it == failAt.end()) return false;
  if (--it->second > 0) return false;
  failAt.erase(it);
  return true;
}

FaultSink Faults(Impl& h) {
  return [&h](std::string message) { h.AddFault(std::move(message)); };
}

// --- registration ---

void RegisterPluginVersion(std::int32_t version) {
  Serve("RegisterPluginVersion", 0, [&](Impl& h) {
    LogCall(h, "RegisterPluginVersion", {RawInt(version)});
    h.registry.versions.push_back(version);
    return 0;
  });
}

void PluginRegisterClass(void* record) {
  Serve("PluginRegisterClass", 0, [&](Impl& h) {
    LogCall(h, "PluginRegisterClass", {RawPtr(record)});
    h.registry.AddClass(AddressOf(record), false, Host::kDefaultDataOffset, Faults(h));
    return 0;
  });
}

void PluginRegisterClassExtension(void* record) {
  Serve("PluginRegisterClassExtension", 0, [&](Impl& h) {
    LogCall(h, "PluginRegisterClassExtension", {RawPtr(record)});
    h.registry.AddClass(AddressOf(record), true, 0, Faults(h));
    return 0;
  });
}

void PluginRegisterMethod(void* record) {
  Serve("PluginRegisterMethod", 0, [&](Impl& h) {
    LogCall(h, "PluginRegisterMethod", {RawPtr(record)});
    if (!record) {
      h.AddFault("PluginRegisterMethod: given a null record");
      return 0;
    }
    h.registry.AddMethod(AddressOf(record), Faults(h));
    return 0;
  });
}

// --- strings ---

const char* StringGetCString(void* s) {
  return Serve("StringGetCString", static_cast<const char*>(nullptr), [&](Impl& h) -> const char* {
    const std::size_t entry = LogCall(h, "StringGetCString", {RawPtr(s)});
    if (ShouldFail(h, "StringGetCString")) return nullptr;
    HostObj* o = h.store.Expect("StringGetCString", AddressOf(s), ObjectKind::String, true);
    if (!o) return nullptr;
    if (!o->cstring.valid()) {
      const std::string_view text = o->Text();
      detail::GuardedRegion copy = detail::GuardedRegion::Allocate(text.size() + 1);
      if (!copy.valid()) return nullptr;
      if (!text.empty()) std::memcpy(copy.data(), text.data(), text.size());
      copy.MakeReadOnly();
      o->cstring = std::move(copy);
    }
    h.resolver.log[entry].result = RawPtr(o->cstring.data());
    return reinterpret_cast<const char*>(o->cstring.data());
  });
}

void* REALBuildString(const char* bytes, std::int32_t length) {
  return Serve("REALBuildString", static_cast<void*>(nullptr), [&](Impl& h) -> void* {
    const std::size_t entry = LogCall(h, "REALBuildString", {RawPtr(bytes), RawInt(length)});
    if (ShouldFail(h, "REALBuildString")) return nullptr;
    if (length < 0) {
      h.AddFault("REALBuildString: negative length " + std::to_string(length));
      return nullptr;
    }
    if (!bytes && length > 0) {
      h.AddFault("REALBuildString: null bytes with length " + std::to_string(length));
      return nullptr;
    }
    if (!IsReadable(AddressOf(bytes), static_cast<std::size_t>(length))) {
      h.AddFault("REALBuildString: the " + std::to_string(length) + " bytes at " +
                 Hex(AddressOf(bytes)) + " are not readable memory");
      return nullptr;
    }
    HostObj* o =
        h.store.MakeString(std::string_view(bytes ? bytes : "", static_cast<std::size_t>(length)),
                           Host::kNewStringEncoding, h.store.Origin("REALBuildString"), 1);
    if (!o) return nullptr;
    h.resolver.log[entry].result = o->addr;
    return reinterpret_cast<void*>(o->addr);
  });
}

void REALUnlockString(void* s) {
  Serve("REALUnlockString", 0, [&](Impl& h) {
    LogCall(h, "REALUnlockString", {RawPtr(s)});
    HostObj* o = h.store.Find(AddressOf(s));
    if (o && !o->live) {
      h.store.Release(*o, "REALUnlockString");  // records the double release
      return 0;
    }
    if ((o = h.store.Expect("REALUnlockString", AddressOf(s), ObjectKind::String, false)))
      h.store.Release(*o, "REALUnlockString");
    return 0;
  });
}

void* REALpathFromFolderItem(void* f) {
  return Serve("REALpathFromFolderItem", static_cast<void*>(nullptr), [&](Impl& h) -> void* {
    const std::size_t entry = LogCall(h, "REALpathFromFolderItem", {RawPtr(f)});
    if (ShouldFail(h, "REALpathFromFolderItem")) return nullptr;
    HostObj* item =
        h.store.Expect("REALpathFromFolderItem", AddressOf(f), ObjectKind::FolderItem, true);
    if (!item || !item->path) return nullptr;
    const std::string path = *item->path;
    HostObj* o = h.store.MakeString(path, Host::kNewStringEncoding,
                                    h.store.Origin("REALpathFromFolderItem"), 1);
    if (!o) return nullptr;
    h.resolver.log[entry].result = o->addr;
    return reinterpret_cast<void*>(o->addr);
  });
}

std::int32_t REALGetStringEncoding(void* s) {
  return Serve("REALGetStringEncoding", std::int32_t{0}, [&](Impl& h) -> std::int32_t {
    const std::size_t entry = LogCall(h, "REALGetStringEncoding", {RawPtr(s)});
    HostObj* o = h.store.Expect("REALGetStringEncoding", AddressOf(s), ObjectKind::String, true);
    if (!o) return 0;
    h.resolver.log[entry].result = RawInt(o->encoding);
    return o->encoding;
  });
}

void REALSetStringEncoding(void* s, std::int32_t encoding) {
  Serve("REALSetStringEncoding", 0, [&](Impl& h) {
    LogCall(h, "REALSetStringEncoding", {RawPtr(s), RawInt(encoding)});
    if (HostObj* o =
            h.store.Expect("REALSetStringEncoding", AddressOf(s), ObjectKind::String, true)) {
      o->encoding = encoding;
      h.store.SetWord(*o, kStringEncodingWord, WordOf(encoding));
    }
    return 0;
  });
}

// --- memory blocks ---

void* newMemoryBlock(std::int32_t size) {
  return Serve("newMemoryBlock", static_cast<void*>(nullptr), [&](Impl& h) -> void* {
    const std::size_t entry = LogCall(h, "newMemoryBlock", {RawInt(size)});
    if (ShouldFail(h, "newMemoryBlock") || size < 0 || size > h.resolver.largestBlock)
      return nullptr;
    HostObj* o =
        h.store.MakeBlock({}, static_cast<std::size_t>(size), h.store.Origin("newMemoryBlock"), 1);
    if (!o) return nullptr;
    // The host promises writable bytes, not zeros: a plug-in that counts on zeros shows.
    std::memset(o->block.data(), Host::kFreshBlockByte, static_cast<std::size_t>(size));
    h.resolver.log[entry].result = o->addr;
    return reinterpret_cast<void*>(o->addr);
  });
}

void* memoryBlockGetPtr(void* m) {
  return Serve("memoryBlockGetPtr", static_cast<void*>(nullptr), [&](Impl& h) -> void* {
    const std::size_t entry = LogCall(h, "memoryBlockGetPtr", {RawPtr(m)});
    HostObj* o = h.store.Expect("memoryBlockGetPtr", AddressOf(m), ObjectKind::MemoryBlock, false);
    if (!o) return nullptr;
    h.resolver.log[entry].result = RawPtr(o->block.data());
    return o->block.data();
  });
}

std::int32_t memoryBlockGetSize(void* m) {
  return Serve("memoryBlockGetSize", std::int32_t{0}, [&](Impl& h) -> std::int32_t {
    const std::size_t entry = LogCall(h, "memoryBlockGetSize", {RawPtr(m)});
    HostObj* o = h.store.Expect("memoryBlockGetSize", AddressOf(m), ObjectKind::MemoryBlock, false);
    if (!o) return 0;
    h.resolver.log[entry].result = RawInt(o->size);
    return o->size;
  });
}

// Every service: its name and shape, its entry point, and whether FailNth can make it fail.
struct Service {
  ServiceShape shape;
  Address (*entry)();
  bool failable;
};

template <auto F>
Address EntryOf() {
  return CodeAddress(F);
}

constexpr std::uint32_t kFirst = 1u << 0, kSecond = 1u << 1;  // integer argument places
constexpr ServiceAnswer kNothing = ServiceAnswer::Nothing, kAddress = ServiceAnswer::Pointer,
                        kInteger = ServiceAnswer::Integer;

constexpr Service kServiceTable[] = {
    {{"RegisterPluginVersion", kFirst, kNothing}, &EntryOf<&RegisterPluginVersion>, false},
    {{"PluginRegisterClass", 0, kNothing}, &EntryOf<&PluginRegisterClass>, false},
    {{"PluginRegisterClassExtension", 0, kNothing}, &EntryOf<&PluginRegisterClassExtension>, false},
    {{"PluginRegisterMethod", 0, kNothing}, &EntryOf<&PluginRegisterMethod>, false},
    {{"StringGetCString", 0, kAddress}, &EntryOf<&StringGetCString>, true},
    {{"REALBuildString", kSecond, kAddress}, &EntryOf<&REALBuildString>, true},
    {{"REALUnlockString", 0, kNothing}, &EntryOf<&REALUnlockString>, false},
    {{"REALpathFromFolderItem", 0, kAddress}, &EntryOf<&REALpathFromFolderItem>, true},
    {{"newMemoryBlock", kFirst, kAddress}, &EntryOf<&newMemoryBlock>, true},
    {{"memoryBlockGetPtr", 0, kAddress}, &EntryOf<&memoryBlockGetPtr>, false},
    {{"memoryBlockGetSize", 0, kInteger}, &EntryOf<&memoryBlockGetSize>, false},
    {{"REALGetStringEncoding", 0, kInteger}, &EntryOf<&REALGetStringEncoding>, false},
    {{"REALSetStringEncoding", kSecond, kNothing}, &EntryOf<&REALSetStringEncoding>, false},
};

const Service* FindService(std::string_view name) {
  for (const Service& s : kServiceTable)
    if (s.shape.name == name) return &s;
  return nullptr;
}

}  // namespace

const ServiceShape* FindServiceShape(std::string_view name) {
  const Service* s = FindService(name);
  return s ? &s->shape : nullptr;
}

Address ServiceEntry(std::string_view name) {
  const Service* s = FindService(name);
  return s ? s->entry() : 0;
}

bool IsFailable(std::string_view name) {
  const Service* s = FindService(name);
  return s && s->failable;
}

const std::vector<std::string>& Host::ServiceNames() {
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (const Service& s : kServiceTable) names.emplace_back(s.shape.name);
    return names;
  }();
  return kNames;
}

void* Host::Resolve(const char* name) {
  Impl* h = Impl::Current();
  if (!h) return nullptr;
  try {
    ResolverState& r = h->resolver;
    if (!name) {
      r.log.push_back(LogEntry{LogEntry::Resolve, "", {}, 0});
      h->AddFault("the resolver was asked for a null name");
      return nullptr;
    }
    bool unreadable = false;
    const std::optional<std::string> text = ReadText(AddressOf(name), kMaxServiceName, &unreadable);
    if (!text) {
      r.log.push_back(LogEntry{LogEntry::Resolve, "", {}, 0});
      h->AddFault("the resolver was asked for a name at " + Hex(AddressOf(name)) +
                  (unreadable ? ", which is not readable memory" : " that does not end"));
      return nullptr;
    }
    const std::string key = *text;
    r.log.push_back(LogEntry{LogEntry::Resolve, key, {}, 0});
    ++r.requests[key];
    if (r.withdrawn.count(key)) return nullptr;
    const Address entry = ServiceEntry(key);
    if (!entry) {
      if (std::find(r.unresolved.begin(), r.unresolved.end(), key) == r.unresolved.end())
        r.unresolved.push_back(key);
      if (r.unknownNamesAreFaults)
        h->AddFault("the resolver was asked for " + Quoted(key) +
                    ", which this host does not offer");
      return nullptr;
    }
    r.log.back().result = entry;
    return reinterpret_cast<void*>(entry);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace host
