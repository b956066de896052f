// The front of the stand-in host: the Host methods its users call, each handing over to the
// room that does the work (object_store, records, services, call_preparation, abi_frames,
// loader).
#include "standin_host.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "host_impl.h"
#include "text.h"

namespace host {

// Holds the host between its constructor and destructor; a non-null value is what makes a second
// constructor throw.
Host* Host::current_ = nullptr;

Host::Host() : impl_(std::make_unique<Impl>()) {
  // Thrown before current_ is written, so the first host stays current. The refused object's
  // destructor doesn't run, because its constructor never finished.
  if (current_) throw std::logic_error("another stand-in host is still current");
  current_ = this;
}

Host::~Host() {
  if (current_ == this) current_ = nullptr;
  // The store is cleared before any library closes, so the plug-in's code is still loaded while
  // its objects go.
  impl_->store.Clear();
  for (const LoadedLibrary& library : impl_->libraries) ClosePlugin(library);
}

// --- resolver ---

void Host::Withdraw(const std::string& service) { impl_->resolver.withdrawn.insert(service); }
void Host::Restore(const std::string& service) { impl_->resolver.withdrawn.erase(service); }
void Host::WithdrawAll() {
  impl_->resolver.withdrawn.insert(ServiceNames().begin(), ServiceNames().end());
}
// Empties the whole set, so names taken out one by one with Withdraw come back too.
void Host::RestoreAll() { impl_->resolver.withdrawn.clear(); }

int Host::RequestCount(const std::string& service) const {
  // Looked up with find, which adds no entry for a name never asked for; such a name counts 0.
  auto it = impl_->resolver.requests.find(service);
  return it == impl_->resolver.requests.end() ? 0 : it->second;
}

void Host::WatchLog(std::function<void(const LogEntry&)> watcher) {
  impl_->resolver.watcher = std::move(watcher);
}

const std::vector<LogEntry>& Host::Log() const { return impl_->resolver.log; }
void Host::ClearLog() { impl_->resolver.log.clear(); }

// Returns copies, which outlive ClearLog, unlike the reference Log hands out. Resolve entries
// carry service names too, so the kind is compared as well as the name.
std::vector<LogEntry> Host::Calls(const std::string& service) const {
  std::vector<LogEntry> out;
  for (const LogEntry& e : impl_->resolver.log)
    if (e.kind == LogEntry::Call && e.name == service) out.push_back(e);
  return out;
}

bool Host::CanFail(std::string_view service) { return IsFailable(service); }

void Host::SetLargestBlock(std::int32_t bytes) { impl_->resolver.largestBlock = bytes; }

void Host::FailNth(const std::string& service, int k) {
  // Checked before k, so even disarming with 0 throws for a service that can't fail.
  if (!IsFailable(service))
    throw std::invalid_argument("FailNth: " + service + " cannot be made to fail");
  if (k < 0) throw std::invalid_argument("FailNth: k must be 1 or more (0 disarms)");
  if (k == 0)
    impl_->resolver.failAt.erase(service);
  else
    impl_->resolver.failAt[service] = k;
}

void Host::SetUnknownNamesAreFaults(bool faults) { impl_->resolver.unknownNamesAreFaults = faults; }

const std::vector<std::string>& Host::UnresolvedNames() const { return impl_->resolver.unresolved; }

// --- loading ---

void Host::Load(PluginEntry entry) {
  if (!entry) throw std::invalid_argument("Load: null entry point");
  LoadingState& loading = impl_->loading;
  // The first Load fixes the thread the services answer; a later Load, even from another thread,
  // leaves it as it is.
  if (!loading.started) loading.thread = ThreadNumber();
  // Must be set before the entry runs: a registration made while `running` is false counts as
  // outside REALPluginMain and is refused.
  loading.started = loading.running = true;
  impl_->store.BeginScope("REALPluginMain");
  entry(&Host::Resolve);
  impl_->store.EndScope(ObjectKind::None, 0);
  loading.running = false;
}

bool Host::LoadLibraryFile(const std::string& path, std::string* error) {
  const std::optional<LoadedLibrary> library = OpenPlugin(path, error);
  if (!library) return false;
  // Recorded before Load runs plug-in code, so the destructor closes the library even if Load
  // throws.
  impl_->libraries.push_back(*library);
  Load(FunctionAt<PluginEntry>(library->entry));
  return true;
}

// --- registry ---

std::optional<std::int32_t> Host::AnnouncedVersion() const {
  const std::vector<std::int32_t>& versions = impl_->registry.versions;
  if (versions.empty()) return std::nullopt;
  return versions.back();
}
int Host::VersionAnnouncements() const { return static_cast<int>(impl_->registry.versions.size()); }
const std::vector<DecodedClass>& Host::Classes() const { return impl_->registry.classes; }
const std::vector<DecodedMethod>& Host::GlobalMethods() const { return impl_->registry.methods; }

std::vector<const DecodedMethod*> Host::FindMethods(std::string_view cls,
                                                    std::string_view name) const {
  std::vector<const DecodedMethod*> out;
  auto collect = [&](const std::vector<DecodedMethod>& list) {
    // Methods whose declaration didn't parse are passed over, so a registered name can still give
    // an empty result.
    for (const DecodedMethod& m : list)
      if (m.parsed && EqualsIgnoringCase(m.name, name)) out.push_back(&m);
  };
  if (cls.empty()) {
    collect(impl_->registry.methods);
  } else {
    // Goes on after a match, because a class and its extensions may share a name; the methods of
    // each are appended in registration order.
    for (const DecodedClass& c : impl_->registry.classes)
      if (EqualsIgnoringCase(c.name, cls)) collect(c.methods);
  }
  return out;
}

const DecodedClass* Host::FindClass(std::string_view name) const {
  return impl_->registry.FindClass(name);
}

std::vector<std::string> Host::Validate() const { return host::Validate(impl_->registry); }
const Registry& Host::Registered() const { return impl_->registry; }

// --- objects ---

namespace {
// Called while the arguments of the store's calls are evaluated, so a count of 0 or less throws
// before any object exists.
std::int32_t CheckedRefs(int refs) {
  if (refs < 1) throw std::invalid_argument("an object the test makes holds at least 1 reference");
  return refs;
}

// Unknown address, freed object and wrong kind all end in the same exception. The address comes
// separately because `o` may be null when the message is built.
const HostObj& LiveOrThrow(const HostObj* o, Address a, ObjectKind kind, const char* what) {
  if (!o || !o->live || o->kind != kind)
    throw std::logic_error(std::string(what) + ": " + Hex(a) + " is not a live " + KindName(kind));
  return *o;
}
}  // namespace

String Host::NewString(std::string_view bytes, std::int32_t encoding, int refs) {
  // Lengths must fit a signed 32-bit integer: 2147483647 bytes pass, one more throws.
  if (bytes.size() > 0x7fffffff) throw std::invalid_argument("NewString: too long");
  HostObj* o = impl_->store.MakeString(bytes, encoding, "the test", CheckedRefs(refs));
  if (!o) throw std::bad_alloc();
  // The count is kept twice: `refs` went to the store as the object's total, and testRefs marks
  // how many of those belong to the test, so that CheckAccounting can drop them before it looks
  // for leaks.
  o->testRefs = refs;
  return String{o->addr};
}

MemoryBlock Host::NewMemoryBlock(std::string_view bytes, int refs) {
  if (bytes.size() > 0x7fffffff) throw std::invalid_argument("NewMemoryBlock: too long");
  HostObj* o = impl_->store.MakeBlock(bytes, bytes.size(), "the test", CheckedRefs(refs));
  if (!o) throw std::bad_alloc();
  o->testRefs = refs;
  return MemoryBlock{o->addr};
}

FolderItem Host::NewFolderItem(std::optional<std::string> path, int refs) {
  HostObj& o = impl_->store.Create(ObjectKind::FolderItem, "the test", CheckedRefs(refs));
  // A missing path stays distinct from an empty one: nullopt is stored as such and Path hands it
  // back.
  o.path = std::move(path);
  o.testRefs = refs;
  return FolderItem{o.addr};
}

Picture Host::NewPicture(int refs) {
  HostObj& o = impl_->store.Create(ObjectKind::Picture, "the test", CheckedRefs(refs));
  o.testRefs = refs;
  return Picture{o.addr};
}

Object Host::NewObject(int refs) {
  HostObj& o = impl_->store.Create(ObjectKind::Object, "the test", CheckedRefs(refs));
  o.testRefs = refs;
  return Object{o.addr};
}

Instance Host::NewInstance(const std::string& className) { return NewInstance(className, 1); }

Instance Host::NewInstance(const std::string& className, int refs) {
  Impl& h = *impl_;
  const DecodedClass* c = FindClass(className);
  // Extensions sit in the same list as classes, so FindClass may return one; it can't be
  // instantiated.
  if (!c || c->extension)
    throw std::logic_error("NewInstance: no class named " + className + " is registered");
  // A changed offset is recorded as a fault but doesn't stop the test; the instance is still made.
  if (std::optional<std::string> fault = h.registry.DataOffsetChanged(*c)) h.AddFault(*fault);
  // A negative dataSize becomes 0 before the cast; -1 cast straight to size_t would ask for the
  // largest size there is. Size 0 leaves the data part empty.
  HostObj* o =
      h.store.MakeInstance(c->name, static_cast<std::size_t>(c->dataOffset),
                           static_cast<std::size_t>(std::max<std::int32_t>(c->dataSize, 0)),
                           "the test", CheckedRefs(refs));
  if (!o) throw std::bad_alloc();
  o->testRefs = refs;
  // The address and the constructor are copied out first. Nothing below the constructor call reads
  // `o` or `c`, so this method doesn't depend on what plug-in code does to the store or registry
  // meanwhile.
  const Address at = o->addr;
  if (c->constructor) {
    const Address constructor = c->constructor;
    // The scope covers the constructor alone, so what the plug-in does in it is accounted under
    // this name; the instance itself was made before it, for the test.
    h.store.BeginScope(c->name + " constructor");
    FunctionAt<void (*)(void*)>(constructor)(reinterpret_cast<void*>(at));
    h.store.EndScope(ObjectKind::None, 0);
  }
  return Instance{at};
}

void Host::SetDataOffset(const std::string& className, std::int32_t offset) {
  const DecodedClass* c = FindClass(className);
  if (!c || c->extension)
    throw std::logic_error("SetDataOffset: no class named " + className + " is registered");
  // The count fills word 0, so with 8-byte words an offset of 8 is accepted and 7 throws.
  if (offset < static_cast<std::int32_t>(kWordSize))
    throw std::invalid_argument(
        "SetDataOffset: the data must not overlap the reference count word");
  // Existing instances aren't moved: each keeps the dataOffset it was made with, which
  // InstanceData reads.
  impl_->registry.WriteDataOffset(c->record, offset);
}

// --- inspection ---

std::string Host::Bytes(String s) const { return std::string(BytesView(s)); }

std::string_view Host::BytesView(String s) const {
  // Nil is answered before the lookup, since LiveOrThrow would treat an address without an object
  // as an error.
  if (!s.addr) return {};
  return LiveOrThrow(impl_->store.Find(s.addr), s.addr, ObjectKind::String, "Bytes").Text();
}

std::int32_t Host::Encoding(String s) const {
  if (!s.addr) return 0;
  return LiveOrThrow(impl_->store.Find(s.addr), s.addr, ObjectKind::String, "Encoding").encoding;
}

std::string Host::Bytes(MemoryBlock m) const { return std::string(BytesView(m)); }

std::string_view Host::BytesView(MemoryBlock m) const {
  if (!m.addr) return {};
  return LiveOrThrow(impl_->store.Find(m.addr), m.addr, ObjectKind::MemoryBlock, "Bytes")
      .BlockBytes();
}

std::int32_t Host::Size(MemoryBlock m) const {
  if (!m.addr) return 0;
  // Reads the field SetSizeWord overwrites: after SetSizeWord(m, 100) this answers 100, however
  // many bytes the block has.
  return LiveOrThrow(impl_->store.Find(m.addr), m.addr, ObjectKind::MemoryBlock, "Size").size;
}

// Only a faulty host makes these; they let a test show what the plug-in does with one.
void Host::SetLengthWord(String s, std::int32_t length) {
  HostObj* o = impl_->store.Find(s.addr);
  // Called for its exception alone; its result is const, and the write below needs the mutable
  // `o`.
  LiveOrThrow(o, s.addr, ObjectKind::String, "SetLengthWord");
  impl_->store.SetWord(*o, kStringLengthWord, WordOf(length));
}

void Host::SetSizeWord(MemoryBlock m, std::int32_t size) {
  HostObj* o = impl_->store.Find(m.addr);
  LiveOrThrow(o, m.addr, ObjectKind::MemoryBlock, "SetSizeWord");
  // A block's size lives in the host's own record, while a string's length is a word of the object
  // itself, hence the plain assignment here and SetWord above.
  o->size = size;
}

std::optional<std::string> Host::Path(FolderItem f) const {
  if (!f.addr) return std::nullopt;
  return LiveOrThrow(impl_->store.Find(f.addr), f.addr, ObjectKind::FolderItem, "Path").path;
}

std::int32_t Host::RefCount(Address obj) const {
  const HostObj* o = impl_->store.Find(obj);
  if (!o) throw std::logic_error("RefCount: " + Hex(obj) + " is not an object of this host");
  // The store still knows a freed object, which is how 0 for a dead one is told from the exception
  // for a foreign address.
  return o->live ? o->refs : 0;
}

bool Host::IsLive(Address obj) const {
  const HostObj* o = impl_->store.Find(obj);
  // A foreign address is simply not live here; unlike RefCount, this doesn't throw.
  return o && o->live;
}

int Host::LiveObjectCount() const { return impl_->store.LiveCount(); }

std::string Host::Describe(Address obj) const {
  const HostObj* o = impl_->store.Find(obj);
  if (!o) return Hex(obj) + " (not an object of this host)";
  return impl_->store.Describe(*o) + (o->live ? "" : ", freed");
}

std::vector<std::string> Host::Faults() const {
  std::vector<std::string> faults = impl_->store.Faults();
  // Calls on other threads may add to threadFaults at any moment, so the copy is made under its
  // lock. These faults follow the store's, whatever order they happened in.
  const std::lock_guard<std::mutex> hold(impl_->threadFaultsLock);
  faults.insert(faults.end(), impl_->threadFaults.begin(), impl_->threadFaults.end());
  return faults;
}

std::vector<std::string> Host::CheckAccounting() {
  Impl& h = *impl_;
  // The check drops references and frees objects, which would pull them from under a plug-in call
  // still in progress.
  if (h.store.InScope())
    throw std::logic_error("CheckAccounting while " + h.store.ScopeName() + " runs");
  // Changed records and thread faults are gathered first and handed to the store, which returns
  // them in one list with its own faults and the leaks.
  std::vector<std::string> faults = h.registry.ChangedRecords();
  const std::vector<std::string> thread = h.TakeThreadFaults();
  faults.insert(faults.end(), thread.begin(), thread.end());
  return h.store.CheckAccounting(std::move(faults));
}

Address Host::InstanceData(Instance inst) const {
  const HostObj& o =
      LiveOrThrow(impl_->store.Find(inst.addr), inst.addr, ObjectKind::Instance, "InstanceData");
  // Uses the offset stored with the instance, not the class's current one: an instance at 0x1000
  // made with offset 40 has its data at 0x1028, even after SetDataOffset.
  return o.addr + static_cast<Address>(o.dataOffset);
}

}  // namespace host
