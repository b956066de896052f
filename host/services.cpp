// The host services a plug-in reaches through the resolver, and the resolver itself. Every
// entry point serves whichever host is current when it is called. Service callbacks never
// throw: they record a fault and answer nil or 0.
#include "services.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host_impl.h"
#include "memory_probe.h"
#include "text.h"
#include "words.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace host {
namespace {

std::uint64_t RawPtr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

using Impl = Host::Impl;

// Longer than any name a host offers, by far: a name without an end within it is a fault.
constexpr std::size_t kMaxServiceName = 4096;

// A service called on a thread other than the one that loaded the plug-in: the host serves
// none there (it is not made for more than one thread, as the real one isn't). The fault is
// the plug-in's as a whole, never the call's that runs on the loading thread meanwhile.
bool OnLoadingThread(Impl& h, const char* service) {
  if (!h.loading.started) return true;
  const unsigned long long thread = ThreadNumber();
  if (thread == h.loading.thread) return true;
  h.AddThreadFault(Concat({"thread ", std::to_string(thread), " called ", service,
                           ", but the host serves only the thread that loaded the plug-in (thread ",
                           std::to_string(h.loading.thread), "): not served"}));
  return false;
}

// What a service answered, as the log keeps it.
template <class T>
std::uint64_t Logged(T answer) {
  if constexpr (std::is_pointer_v<T>)
    return RawPtr(answer);
  else
    return RawInt(static_cast<std::int32_t>(answer));
}

// The name the services' table gives the service whose entry point is F (defined after it).
template <auto F>
const char* ServiceName();

// One serving step for every service, known by its entry point: on the loading thread only;
// logged with its arguments and answer, and shown to the log's watcher once it is answered;
// failing as FailNth asked for a service that can fail; never throwing. The body gets the host
// and the service's name.
template <auto Service, class T, class F>
T Serve(std::vector<std::uint64_t> args, T fallback, F&& body) noexcept {
  const char* service = ServiceName<Service>();
  Impl* current = Impl::Current();
  if (!current) return fallback;
  Impl& h = *current;
  T answer = fallback;
  try {
    if (!OnLoadingThread(h, service)) return fallback;
    ResolverState& r = h.resolver;
    r.log.push_back(LogEntry{LogEntry::Call, service, std::move(args), 0});
    const std::size_t entry = r.log.size() - 1;
    auto failAt = r.failAt.find(std::string_view(service));
    if (failAt != r.failAt.end() && --failAt->second <= 0) {
      r.failAt.erase(failAt);
    } else {
      answer = body(h, service);
      r.log[entry].result = Logged(answer);
    }
    if (r.watcher) r.watcher(r.log[entry]);
  } catch (const std::exception& e) {
    h.AddFault(std::string(service) + ": the host failed: " + e.what());
    answer = fallback;
  } catch (...) {
    h.AddFault(std::string(service) + ": the host failed");
    answer = fallback;
  }
  return answer;
}

// A registration after REALPluginMain returned: refused, and a fault of whoever made it.
bool RegistrationOpen(Impl& h, const char* service) {
  if (!h.loading.started || h.loading.running) return true;
  h.AddFault(Concat({service, " was called after REALPluginMain returned (thread ",
                     std::to_string(ThreadNumber()),
                     "): the host takes registrations only while REALPluginMain runs; "
                     "not registered"}));
  return false;
}

FaultSink Faults(Impl& h) {
  return [&h](std::string message) { h.AddFault(std::move(message)); };
}

// --- registration ---

void RegisterPluginVersion(std::int32_t version) {
  Serve<&RegisterPluginVersion>({RawInt(version)}, 0, [&](Impl& h, const char* service) {
    if (RegistrationOpen(h, service)) h.registry.versions.push_back(version);
    return 0;
  });
}

void PluginRegisterClass(void* record) {
  Serve<&PluginRegisterClass>({RawPtr(record)}, 0, [&](Impl& h, const char* service) {
    if (RegistrationOpen(h, service))
      h.registry.AddClass(AddressOf(record), false, Host::kDefaultDataOffset, Faults(h));
    return 0;
  });
}

void PluginRegisterClassExtension(void* record) {
  Serve<&PluginRegisterClassExtension>({RawPtr(record)}, 0, [&](Impl& h, const char* service) {
    if (RegistrationOpen(h, service)) h.registry.AddClass(AddressOf(record), true, 0, Faults(h));
    return 0;
  });
}

void PluginRegisterMethod(void* record) {
  Serve<&PluginRegisterMethod>({RawPtr(record)}, 0, [&](Impl& h, const char* service) {
    if (!record) {
      h.AddFault(std::string(service) + ": given a null record");
      return 0;
    }
    if (RegistrationOpen(h, service)) h.registry.AddMethod(AddressOf(record), Faults(h));
    return 0;
  });
}

// --- strings ---

const char* StringGetCString(void* s) {
  return Serve<&StringGetCString>(
      {RawPtr(s)}, static_cast<const char*>(nullptr),
      [&](Impl& h, const char* service) -> const char* {
        HostObj* o = h.store.Expect(service, AddressOf(s), ObjectKind::String, true);
        if (!o) return nullptr;
        if (!o->cstring.valid()) {
          const std::string_view text = o->Text();
          detail::GuardedRegion copy = detail::GuardedRegion::Allocate(text.size() + 1);
          if (!copy.valid()) return nullptr;
          if (!text.empty()) std::memcpy(copy.data(), text.data(), text.size());
          copy.MakeReadOnly();
          o->cstring = std::move(copy);
        }
        return reinterpret_cast<const char*>(o->cstring.data());
      });
}

void* REALBuildString(const char* bytes, std::int32_t length) {
  return Serve<&REALBuildString>(
      {RawPtr(bytes), RawInt(length)}, static_cast<void*>(nullptr),
      [&](Impl& h, const char* service) -> void* {
        if (length < 0) {
          h.AddFault(std::string(service) + ": negative length " + std::to_string(length));
          return nullptr;
        }
        if (!bytes && length > 0) {
          h.AddFault(std::string(service) + ": null bytes with length " + std::to_string(length));
          return nullptr;
        }
        if (!IsReadable(AddressOf(bytes), static_cast<std::size_t>(length))) {
          h.AddFault(std::string(service) + ": the " + std::to_string(length) + " bytes at " +
                     Hex(AddressOf(bytes)) + " are not readable memory");
          return nullptr;
        }
        HostObj* o = h.store.MakeString(
            std::string_view(bytes ? bytes : "", static_cast<std::size_t>(length)),
            Host::kNewStringEncoding, h.store.Origin(service), 1);
        if (!o) return nullptr;
        return reinterpret_cast<void*>(o->addr);
      });
}

void REALUnlockString(void* s) {
  Serve<&REALUnlockString>({RawPtr(s)}, 0, [&](Impl& h, const char* service) {
    HostObj* o = h.store.Find(AddressOf(s));
    if (o && !o->live) {
      h.store.Release(*o, service);  // records the double release
      return 0;
    }
    if ((o = h.store.Expect(service, AddressOf(s), ObjectKind::String, false)))
      h.store.Release(*o, service);
    return 0;
  });
}

void* REALpathFromFolderItem(void* f) {
  return Serve<&REALpathFromFolderItem>(
      {RawPtr(f)}, static_cast<void*>(nullptr), [&](Impl& h, const char* service) -> void* {
        HostObj* item = h.store.Expect(service, AddressOf(f), ObjectKind::FolderItem, true);
        if (!item || !item->path) return nullptr;
        const std::string path = *item->path;
        HostObj* o = h.store.MakeString(path, Host::kNewStringEncoding, h.store.Origin(service), 1);
        if (!o) return nullptr;
        return reinterpret_cast<void*>(o->addr);
      });
}

std::int32_t REALGetStringEncoding(void* s) {
  return Serve<&REALGetStringEncoding>(
      {RawPtr(s)}, std::int32_t{0}, [&](Impl& h, const char* service) -> std::int32_t {
        HostObj* o = h.store.Expect(service, AddressOf(s), ObjectKind::String, true);
        if (!o) return 0;
        return o->encoding;
      });
}

void REALSetStringEncoding(void* s, std::int32_t encoding) {
  Serve<&REALSetStringEncoding>(
      {RawPtr(s), RawInt(encoding)}, 0, [&](Impl& h, const char* service) {
        if (HostObj* o = h.store.Expect(service, AddressOf(s), ObjectKind::String, true)) {
          o->encoding = encoding;
          h.store.SetWord(*o, kStringEncodingWord, WordOf(encoding));
        }
        return 0;
      });
}

// --- memory blocks ---

void* newMemoryBlock(std::int32_t size) {
  return Serve<&newMemoryBlock>(
      {RawInt(size)}, static_cast<void*>(nullptr), [&](Impl& h, const char* service) -> void* {
        if (size < 0 || size > h.resolver.largestBlock) return nullptr;
        HostObj* o =
            h.store.MakeBlock({}, static_cast<std::size_t>(size), h.store.Origin(service), 1);
        if (!o) return nullptr;
        // The host promises writable bytes, not zeros: a plug-in that counts on zeros shows.
        std::memset(o->block.data(), Host::kFreshBlockByte, static_cast<std::size_t>(size));
        return reinterpret_cast<void*>(o->addr);
      });
}

void* memoryBlockGetPtr(void* m) {
  return Serve<&memoryBlockGetPtr>(
      {RawPtr(m)}, static_cast<void*>(nullptr), [&](Impl& h, const char* service) -> void* {
        HostObj* o = h.store.Expect(service, AddressOf(m), ObjectKind::MemoryBlock, false);
        if (!o) return nullptr;
        return o->block.data();
      });
}

std::int32_t memoryBlockGetSize(void* m) {
  return Serve<&memoryBlockGetSize>(
      {RawPtr(m)}, std::int32_t{0}, [&](Impl& h, const char* service) -> std::int32_t {
        HostObj* o = h.store.Expect(service, AddressOf(m), ObjectKind::MemoryBlock, false);
        if (!o) return 0;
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

// A row: the service's name is its entry point's.
#define KORRIN_SERVICE(entry, integerArguments, answer, failable) \
  { {#entry, integerArguments, answer}, &EntryOf<&entry>, failable }

constexpr Service kServiceTable[] = {
    KORRIN_SERVICE(RegisterPluginVersion, kFirst, kNothing, false),
    KORRIN_SERVICE(PluginRegisterClass, 0, kNothing, false),
    KORRIN_SERVICE(PluginRegisterClassExtension, 0, kNothing, false),
    KORRIN_SERVICE(PluginRegisterMethod, 0, kNothing, false),
    KORRIN_SERVICE(StringGetCString, 0, kAddress, true),
    KORRIN_SERVICE(REALBuildString, kSecond, kAddress, true),
    KORRIN_SERVICE(REALUnlockString, 0, kNothing, false),
    KORRIN_SERVICE(REALpathFromFolderItem, 0, kAddress, true),
    KORRIN_SERVICE(newMemoryBlock, kFirst, kAddress, true),
    KORRIN_SERVICE(memoryBlockGetPtr, 0, kAddress, true),  // one block's data withheld
    KORRIN_SERVICE(memoryBlockGetSize, 0, kInteger, false),
    KORRIN_SERVICE(REALGetStringEncoding, 0, kInteger, false),
    KORRIN_SERVICE(REALSetStringEncoding, kSecond, kNothing, false),
};

#undef KORRIN_SERVICE

template <auto F>
const char* ServiceName() {
  static const char* const name = [] {
    for (const Service& s : kServiceTable)
      if (s.entry() == CodeAddress(F)) return s.shape.name.data();
    return "an unknown service";
  }();
  return name;
}

const Service* FindService(std::string_view name) {
  for (const Service& s : kServiceTable)
    if (s.shape.name == name) return &s;
  return nullptr;
}

}  // namespace

unsigned long long ThreadNumber() {
#ifdef _WIN32
  return GetCurrentThreadId();
#else
  // Asked of the system once per thread: every service call asks.
  static thread_local const auto number = static_cast<unsigned long long>(syscall(SYS_gettid));
  return number;
#endif
}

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

namespace {
std::vector<std::string> NamesOf(bool failableOnly) {
  std::vector<std::string> names;
  for (const Service& s : kServiceTable)
    if (s.failable || !failableOnly) names.emplace_back(s.shape.name);
  return names;
}
}  // namespace

const std::vector<std::string>& Host::ServiceNames() {
  static const std::vector<std::string> kNames = NamesOf(false);
  return kNames;
}

const std::vector<std::string>& Host::FailableServiceNames() {
  static const std::vector<std::string> kNames = NamesOf(true);
  return kNames;
}

namespace {

// The resolver's answer for `name`, logged.
void* ResolveLogged(Impl& h, const char* name) {
  ResolverState& r = h.resolver;
  if (!name) {
    r.log.push_back(LogEntry{LogEntry::Resolve, "", {}, 0});
    h.AddFault("the resolver was asked for a null name");
    return nullptr;
  }
  bool unreadable = false;
  const std::optional<std::string> text = ReadText(AddressOf(name), kMaxServiceName, &unreadable);
  if (!text) {
    r.log.push_back(LogEntry{LogEntry::Resolve, "", {}, 0});
    h.AddFault("the resolver was asked for a name at " + Hex(AddressOf(name)) +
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
      h.AddFault("the resolver was asked for " + Quoted(key) + ", which this host does not offer");
    return nullptr;
  }
  r.log.back().result = entry;
  return reinterpret_cast<void*>(entry);
}

}  // namespace

void* Host::Resolve(const char* name) {
  Impl* h = Impl::Current();
  if (!h) return nullptr;
  try {
    if (!OnLoadingThread(*h, "the resolver")) return nullptr;
    void* entry = ResolveLogged(*h, name);
    if (h->resolver.watcher) h->resolver.watcher(h->resolver.log.back());
    return entry;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace host
