// The stand-in host: plays the REALbasic host's part for a plug-in, strictly, so that tests,
// benchmarks and the korrin-host tool can load a plug-in, see what it registers and call it
// exactly as the host would.
//
// What it does, from the host's side:
//   - a resolver serving the host services by name, counting every request, with names a test
//     can withdraw, and an ordered log of every request and every service call;
//   - host objects laid out as the host lays them out (word 0 of every object is its reference
//     count), with their bytes flush against inaccessible guard pages;
//   - strict accounting: every object is tracked from birth to death; leaks, double releases,
//     use of dead or wrong-kind handles and results that break the ownership rules are recorded;
//   - a registry decoded from the raw words of the plug-in's records, with declarations parsed;
//   - typed calls of registered methods, checked against their declarations.
//
// Records are sequences of machine words: word i sits at byte i * sizeof(void*). A 32-bit field
// is the low 32 bits of its word.
//
// Service callbacks never throw: they record a fault and answer nil or 0. The test-facing API
// throws std::logic_error (or std::invalid_argument) when the test itself asks for something
// impossible, such as a method that was never registered.
//
// Behind this front, one file per job: declared_types (the table of declared types), marshal
// (handles and how C++ types cross), object_store (objects and their accounting), records
// (decoding what was registered; Validate), services (the services and the resolver),
// call_preparation (the checks before every call), abi_frames (dynamic calls), loader, text
// (what the host shows a person).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "declaration.h"
#include "declared_types.h"
#include "marshal.h"
#include "records.h"
#include "words.h"

namespace host {

using Resolver = void* (*)(const char* name);
using PluginEntry = void (*)(Resolver resolver);

struct LogEntry {
  enum Kind { Resolve, Call } kind;
  std::string name;
  // Call: the arguments in order, as raw values. Handles and pointers are their addresses;
  // 32-bit integers are sign-extended, so static_cast<std::int32_t>(arg) gives them back.
  std::vector<std::uint64_t> args;
  // Call: what the service answered (address or sign-extended integer; 0 for none).
  // Resolve: the entry point handed out, 0 when the name was not served.
  std::uint64_t result = 0;
};

class Host {
 public:
  // The host's default encoding code for a string it makes itself (REALBuildString,
  // REALpathFromFolderItem); deliberately not 0, so a missing encoding stamp shows.
  static constexpr std::int32_t kNewStringEncoding = 0x08000100;
  // Every byte of a block fresh from "newMemoryBlock": the host promises writable bytes, not
  // zeros.
  static constexpr unsigned char kFreshBlockByte = 0xCD;
  // The data offset written into a class record at PluginRegisterClass.
  static constexpr std::int32_t kDefaultDataOffset = static_cast<std::int32_t>(5 * sizeof(void*));

  // Becomes the current host, the one Resolve serves. One host at a time: a second one throws.
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The resolver handed to the plug-in. The entry points it hands out serve whichever host is
  // current when they are called, so a plug-in that kept them from an earlier host (its
  // bindings are filled once) goes on working with the next one, without asking again.
  static void* Resolve(const char* name);
  // Names of every service this host offers.
  static const std::vector<std::string>& ServiceNames();
  // The services FailNth can make fail, as the services' table marks them.
  static const std::vector<std::string>& FailableServiceNames();

  // --- resolver ---
  void Withdraw(const std::string& service);  // resolves to null from now on
  void Restore(const std::string& service);
  void WithdrawAll();  // the resolver knows no name at all
  void RestoreAll();
  int RequestCount(const std::string& service) const;  // times the resolver was asked for it
  const std::vector<LogEntry>& Log() const;
  // `watcher` is shown every log entry as soon as it is complete (a service call once it is
  // answered), before the plug-in goes on; an empty function stops it.
  void WatchLog(std::function<void(const LogEntry&)> watcher);
  void ClearLog();
  std::vector<LogEntry> Calls(const std::string& service) const;  // Call entries of one service
  // The k-th call (1-based, counted from now) of a service FailableServiceNames lists answers
  // nil and creates nothing; 0 disarms.
  void FailNth(const std::string& service, int k);
  static bool CanFail(std::string_view service);  // whether FailNth takes it
  // From now on "newMemoryBlock" answers nil for a block of more bytes, as a host out of memory.
  void SetLargestBlock(std::int32_t bytes);
  // Whether a name no service has is a fault (it is, unless switched off: a plug-in that
  // binds a service of a newer host is then only noted in UnresolvedNames).
  void SetUnknownNamesAreFaults(bool faults);
  // Every name asked for that no service has, in the order first asked (withdrawn names are
  // not among them).
  const std::vector<std::string>& UnresolvedNames() const;

  // --- loading ---
  // entry(&Host::Resolve), recording what gets registered. From the first Load on, the
  // services serve only the thread that called it (a call on another thread is a fault of its
  // own, not of the call that runs meanwhile, and is not served), and a registration outside
  // REALPluginMain is a fault and is not registered.
  void Load(PluginEntry entry);
  // Loads a plug-in library (LoadLibraryW on Windows, dlopen elsewhere), finds REALPluginMain
  // and Loads it. The library stays loaded for the host's lifetime.
  bool LoadLibraryFile(const std::string& path, std::string* error);

  // --- registry ---
  std::optional<std::int32_t> AnnouncedVersion() const;  // last RegisterPluginVersion value
  int VersionAnnouncements() const;
  const std::vector<DecodedClass>& Classes() const;  // classes and extensions, in order
  const std::vector<DecodedMethod>& GlobalMethods() const;
  // Every registered method of that name (case-insensitive), in registration order: global ones
  // for an empty class name, else the methods of the classes and extensions of that name.
  // The pointers (like references into Classes() and GlobalMethods()) hold until the next
  // registration.
  std::vector<const DecodedMethod*> FindMethods(std::string_view cls, std::string_view name) const;
  const DecodedClass* FindClass(std::string_view name) const;  // last registration of that name
  // The rules the registration as a whole breaks (records.h, Validate); decoding faults are
  // among CheckAccounting's.
  std::vector<std::string> Validate() const;
  const Registry& Registered() const;  // everything above in one record (records.h)

  // --- objects ---
  // Made for the test, which holds `refs` references (at least 1); CheckAccounting and the
  // host's end drop them.
  String NewString(std::string_view bytes, std::int32_t encoding = 0, int refs = 1);
  MemoryBlock NewMemoryBlock(std::string_view bytes, int refs = 1);
  FolderItem NewFolderItem(std::optional<std::string> path, int refs = 1);  // nullopt: no path
  Picture NewPicture(int refs = 1);
  Object NewObject(int refs = 1);
  // header + the class's data size, the data at the class's current data offset, all zeroed;
  // then the constructor runs. The test holds one reference.
  Instance NewInstance(const std::string& className);
  Instance NewInstance(const std::string& className, int refs);  // the test holds `refs`
  // A record that disagrees with its bytes, as a faulty host could hand one over: from now on
  // the string's length word reads `length` (its text stays as it is), or "memoryBlockGetSize"
  // answers `size` for the block (its bytes stay as they are, flush against their guard page).
  void SetLengthWord(String s, std::int32_t length);
  void SetSizeWord(MemoryBlock m, std::int32_t size);
  // Writes a new value into the class record's data offset word; later instances use it.
  // The offset must leave the reference count word alone (at least one word).
  void SetDataOffset(const std::string& className, std::int32_t offset);

  // --- inspection ---
  // Nil reads as empty (and encoding 0); a dead or foreign handle throws std::logic_error.
  std::string Bytes(String s) const;
  std::int32_t Encoding(String s) const;
  std::string Bytes(MemoryBlock m) const;
  std::int32_t Size(MemoryBlock m) const;
  // The bytes where the host keeps them, without a copy; valid while the object lives.
  std::string_view BytesView(String s) const;
  std::string_view BytesView(MemoryBlock m) const;
  std::optional<std::string> Path(FolderItem f) const;
  std::int32_t RefCount(Address obj) const;  // 0 once freed; throws for a foreign address
  bool IsLive(Address obj) const;
  int LiveObjectCount() const;  // objects of any kind not yet freed, the test's included
  // "string 0x... \"abc\" (made by REALBuildString during Hexstring)" and the like.
  std::string Describe(Address obj) const;
  std::vector<std::string> Faults() const;  // every fault recorded so far
  // Checks every live object's record, drops the test's references (those it made and the
  // results it was handed), lists what is still referenced as leaks, frees it, and returns
  // the leaks and every fault recorded; the fault list then starts afresh. Empty means clean.
  std::vector<std::string> CheckAccounting();

  // --- typed calls ---
  // C++ <-> declared type: std::int32_t integer, double double, bool boolean, String string,
  // MemoryBlock memoryblock, FolderItem folderitem, Picture picture, Object object, void for
  // no result. Throws std::logic_error for an unknown name, no overload with those parameter
  // types, or a result type other than declared.
  template <class R, class... A>
  R Call(std::string_view name, A... args);
  // A method of a class extension (or registered class); the receiver comes first: FolderItem
  // for "folderitem", any handle for "object", Instance for a registered class.
  template <class R, class Receiver, class... A>
  R CallMethod(std::string_view cls, std::string_view name, Receiver receiver, A... args);
  // Getter word -1: read by the host from the instance data at the parameter offset; else the
  // getter is called with the instance.
  template <class R>
  R Property(Instance inst, std::string_view name);
  Address InstanceData(Instance inst) const;  // inst + the data offset in effect when made

  // --- dynamic calls ---
  // The same checks and accounting as Call, with types known only at run time (x86 ABIs).
  // `receiver` is ignored for a global method.
  Value CallDynamic(const DecodedMethod& method, std::span<const Value> args,
                    const Value& receiver = {});

  // The host's rooms (host_impl.h); opaque to its users.
  struct Impl;

 private:
  struct PropertyPlan {
    bool direct = false;  // read from the instance data
    bool readable = false;
    Address address = 0;  // data address (direct) or getter
  };

  const DecodedMethod& PrepareCall(std::string_view cls, std::string_view name,
                                   const detail::ArgSpec* args, std::size_t count,
                                   std::string_view result, bool hasReceiver);
  PropertyPlan PrepareProperty(Instance inst, std::string_view name, std::string_view type,
                               std::size_t width);
  // Ends the call begun by PrepareCall / PrepareProperty; for object results it checks and
  // takes the result and returns its address.
  Address FinishCall(ObjectKind resultKind, Address result);
  bool BooleanResult(std::uint8_t byte);
  void NoteDirectBoolean(std::uint8_t byte);

  template <class R, class... Raw>
  R Invoke(Address function, Raw... raw);

  std::unique_ptr<Impl> impl_;
  static Host* current_;
};

// ---------------------------------------------------------------------------------------------

template <class R, class... Raw>
R Host::Invoke(Address function, Raw... raw) {
  if constexpr (std::is_void_v<R>) {
    detail::FunctionAt<void (*)(Raw...)>(function)(raw...);
    FinishCall(ObjectKind::None, 0);
  } else if constexpr (std::is_same_v<R, bool>) {
    // The host reads a boolean result as one byte.
    const std::uint8_t byte = detail::FunctionAt<std::uint8_t (*)(Raw...)>(function)(raw...);
    const bool value = BooleanResult(byte);
    FinishCall(ObjectKind::None, 0);
    return value;
  } else if constexpr (detail::kIsHandle<R>) {
    void* p = detail::FunctionAt<void* (*)(Raw...)>(function)(raw...);
    return R{FinishCall(detail::Marshal<R>::kKind, reinterpret_cast<Address>(p))};
  } else {
    const R value = detail::FunctionAt<R (*)(Raw...)>(function)(raw...);
    FinishCall(ObjectKind::None, 0);
    return value;
  }
}

template <class R, class... A>
R Host::Call(std::string_view name, A... args) {
  static_assert(detail::Marshal<R>::kSupported, "no host type for this C++ result type");
  static_assert((detail::Marshal<A>::kSupported && ...), "no host type for an argument type");
  const detail::ArgSpec specs[] = {detail::SpecOf(args)..., detail::ArgSpec{}};
  const DecodedMethod& method =
      PrepareCall({}, name, specs, sizeof...(A), detail::Marshal<R>::kType, false);
  return Invoke<R>(method.function, detail::Marshal<A>::ToRaw(args)...);
}

template <class R, class Receiver, class... A>
R Host::CallMethod(std::string_view cls, std::string_view name, Receiver receiver, A... args) {
  static_assert(detail::Marshal<R>::kSupported, "no host type for this C++ result type");
  static_assert(detail::kIsHandle<Receiver>, "the receiver must be a handle");
  static_assert((detail::Marshal<A>::kSupported && ...), "no host type for an argument type");
  const detail::ArgSpec specs[] = {detail::SpecOf(receiver), detail::SpecOf(args)...};
  const DecodedMethod& method =
      PrepareCall(cls, name, specs, 1 + sizeof...(A), detail::Marshal<R>::kType, true);
  return Invoke<R>(method.function, detail::Marshal<Receiver>::ToRaw(receiver),
                   detail::Marshal<A>::ToRaw(args)...);
}

template <class R>
R Host::Property(Instance inst, std::string_view name) {
  static_assert(detail::Marshal<R>::kSupported && !std::is_void_v<R>,
                "no host type for this C++ property type");
  using Raw = std::conditional_t<detail::kIsHandle<R>, Address,
                                 std::conditional_t<std::is_same_v<R, bool>, std::uint8_t, R>>;
  const PropertyPlan plan = PrepareProperty(inst, name, detail::Marshal<R>::kType, sizeof(Raw));
  if (!plan.direct) return Invoke<R>(plan.address, reinterpret_cast<void*>(inst.addr));
  if (!plan.readable) return R{};
  Raw raw;
  std::memcpy(&raw, reinterpret_cast<const void*>(plan.address), sizeof raw);
  if constexpr (std::is_same_v<R, bool>) {
    NoteDirectBoolean(raw);
    return raw != 0;
  } else if constexpr (detail::kIsHandle<R>) {
    return R{raw};
  } else {
    return raw;
  }
}

}  // namespace host
