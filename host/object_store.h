// The host's objects and their accounting: every object the host makes is filed here from birth
// to death (and a while after, so a stale handle is known as dead), with the references it holds,
// where it came from, and the words the host wrote into its record. The faults found on the way
// are collected here too, each marked with the call that was running.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "declared_types.h"
#include "guarded_memory.h"
#include "words.h"

namespace host {

// Words of every record the host makes for an object other than an instance.
inline constexpr std::size_t kObjectRecordWords = 8;
// The string record: the storage address at word 1 (the text from its second byte), the host's
// tag at word 2, the length at word 3 and the encoding code at word 4. Every other record: the
// tag at word 1.
inline constexpr std::size_t kStringStorageWord = 1, kStringTagWord = 2, kStringLengthWord = 3,
                             kStringEncodingWord = 4, kTagWord = 1;

// One object the host made, alive or freed.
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
  std::size_t length = 0;           // string: bytes of text in the storage
  std::string preview;              // string: its first bytes, for messages after its death
  std::int32_t encoding = 0;        // string
  std::int32_t size = 0;            // memory block
  std::optional<std::string> path;  // folder item
  std::string className;            // instance
  std::int32_t dataOffset = 0, dataSize = 0;

  // A live string's bytes, read where the host keeps them (after the storage's header byte).
  std::string_view Text() const;
  std::string_view BlockBytes() const;
  std::size_t Footprint() const;
};

class ObjectStore {
 public:
  // --- faults ---
  void AddFault(std::string message);  // marked with the running call, if any
  std::vector<std::string> TakeFaults();
  const std::vector<std::string>& Faults() const { return faults_; }

  // --- the call running now: objects made from its start on belong to it ---
  void BeginScope(std::string what);
  // Checks and takes an object result of the declared kind (None: no object) and lists what
  // the call left behind; returns the result's address.
  Address EndScope(ObjectKind kind, Address result);
  bool InScope() const { return scope_.active; }
  const std::string& ScopeName() const { return scope_.what; }
  // "SERVICE during CALL": who made an object.
  std::string Origin(const char* service) const;

  // --- objects ---
  // A record of kObjectRecordWords, word 0 the count and the kind's tag in word 1 (2 for strings).
  HostObj& Create(ObjectKind kind, std::string origin, std::int32_t refs);
  HostObj* MakeString(std::string_view bytes, std::int32_t encoding, std::string origin,
                      std::int32_t refs);
  HostObj* MakeBlock(std::string_view bytes, std::size_t size, std::string origin,
                     std::int32_t refs);
  // An instance of a class: `offset` bytes of header, then `size` bytes of data, the data's end
  // as close to a guard page as word alignment allows. Null when memory runs out.
  HostObj* MakeInstance(const std::string& className, std::size_t offset, std::size_t size,
                        std::string origin, std::int32_t refs);
  void SetWord(HostObj& o, std::size_t i, Address value);
  void Release(HostObj& o, const std::string& who);
  void Kill(HostObj& o);

  HostObj* Find(Address a);
  const HostObj* Find(Address a) const;
  // The handle a service was given: live and of the right kind, or a fault is recorded.
  HostObj* Expect(const char* service, Address a, ObjectKind kind, bool nilAllowed);
  // The object's words must hold what the host put there; only the host writes them.
  void CheckRecord(HostObj& o);

  std::string Describe(const HostObj& o) const;
  // Every object filed, live or freed and still remembered.
  template <class F>
  void ForEachObject(F&& f) const {
    for (const auto& entry : objects_) f(*entry.second);
  }
  int LiveCount() const;

  // The accounting at the end of a test: checks every record (then files `recordFaults`), drops the
  // test's references, and lists (and frees) what is still referenced. Returns every fault, those
  // recorded before included; the fault list starts afresh.
  std::vector<std::string> CheckAccounting(std::vector<std::string> recordFaults);

  void Clear();  // drops every object, at the host's end

 private:
  void Evict();

  std::map<Address, std::unique_ptr<HostObj>> objects_;  // by address, live and quarantined
  std::deque<Address> quarantine_;
  std::size_t quarantineBytes_ = 0;
  std::uint64_t nextSerial_ = 1;
  std::vector<std::string> faults_;
  struct Scope {
    bool active = false;
    std::string what;
    std::uint64_t firstSerial = 0;
  } scope_;
};

}  // namespace host
