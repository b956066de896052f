/*
 * Makes the host's objects, files them by address and accounts for their references. Create,
 * MakeString, MakeBlock and MakeInstance give each object a rising serial, which is how EndScope
 * and Release tell what the running call made from what was there before it. When Release takes
 * the last reference, Kill closes the object's memory but leaves it filed, and Evict drops it once
 * the quarantine grows too large. Expect and CheckRecord compare what a plug-in hands over or may
 * have overwritten with the host's own copy. Misuse is collected as fault text, and
 * CheckAccounting settles the rest at the end of a test.
 */
#include "object_store.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "text.h"

namespace host {
namespace {

// Freed objects stay reserved (and inaccessible) for a while, so that a stale handle is
// recognised as dead rather than mistaken for a newer object at the same address.
constexpr std::size_t kQuarantineObjects = 512;
// Either limit alone starts eviction: 513 small objects do, and so does one dead object of more
// than 64 MiB.
constexpr std::size_t kQuarantineBytes = std::size_t{64} << 20;
// Bytes of a string shown in messages about it, and kept for them once its storage is gone
// (one more, so that a longer string shows as cut).
constexpr std::size_t kShownBytes = 40;
constexpr std::size_t kPreviewBytes = kShownBytes + 1;

// Words the host keeps in its records for itself: one tag per kind of object.
constexpr Address kTagString = 0x53747247, kTagMemoryBlock = 0x4d656d42,
                  kTagFolderItem = 0x466f6c64, kTagPicture = 0x50696374, kTagObject = 0x4f626a65;
constexpr unsigned char kStorageHeader = 0x7f;  // storage byte 0, the host's own

Address TagOf(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::String:
      return kTagString;
    case ObjectKind::MemoryBlock:
      return kTagMemoryBlock;
    case ObjectKind::FolderItem:
      return kTagFolderItem;
    case ObjectKind::Picture:
      return kTagPicture;
    default:
      return kTagObject;
  }
}

// "1 reference", "2 references": what a live object holds (at least one).
std::string References(std::int32_t n) {
  // A negative count cast to size_t would print as a huge number, so it is shown as 0.
  return Plural(static_cast<std::size_t>(std::max(n, 0)), "reference", "references");
}

}  // namespace

// --- HostObj ---------------------------------------------------------------------------------

std::string_view HostObj::Text() const {
  // Skips the header byte, so "abc" is read from storage bytes 1 to 3. Kill makes the storage
  // inaccessible, so a dead string's text must come from `preview` instead.
  if (!storage.valid()) return {};
  return std::string_view(reinterpret_cast<const char*>(storage.data()) + 1, length);
}

std::string_view HostObj::BlockBytes() const {
  return std::string_view(reinterpret_cast<const char*>(block.data()), block.size());
}

std::size_t HostObj::Footprint() const {
  // Kill adds this figure to the quarantine's total and Evict takes it off again, so it must not
  // change while an object lies dead.
  return storage.footprint() + cstring.footprint() + block.footprint() +
         instanceMemory.footprint() + (record ? kObjectRecordWords * kWordSize : 0);
}

// --- faults and scopes -----------------------------------------------------------------------

void ObjectStore::AddFault(std::string message) {
  if (scope_.active) message = "during " + scope_.what + ": " + message;
  faults_.push_back(std::move(message));
}

std::vector<std::string> ObjectStore::TakeFaults() {
  std::vector<std::string> out = std::move(faults_);
  // A moved-from vector has no promised content; clearing it makes the list surely empty.
  faults_.clear();
  return out;
}

void ObjectStore::BeginScope(std::string what) {
  // Scopes don't nest: there is one scope record, and a second start would lose the first one's
  // name and serial.
  if (scope_.active)
    throw std::logic_error("cannot start " + what + " while " + scope_.what + " is running");
  scope_.active = true;
  scope_.what = std::move(what);
  // If the next serial is 6, objects 1 to 5 predate the call and 6 onwards belong to it.
  scope_.firstSerial = nextSerial_;
}

Address ObjectStore::EndScope(ObjectKind kind, Address result) {
  const HostObj* taken = nullptr;
  if (kind != ObjectKind::None && result != 0) {
    HostObj* o = Find(result);
    // A result that is dead, unknown or older than the call is reported but not taken, so the test
    // gets no reference to give back later.
    if (!o || !o->live) {
      AddFault("returned " + (o ? Describe(*o) : Hex(result)) +
               ", which is not a live object of this host");
    } else if (o->serial < scope_.firstSerial) {
      AddFault("returned " + Describe(*o) +
               ", which existed before the call: a result must be new");
    } else {
      // A declared Object accepts every kind. A result of the wrong kind or count is still taken
      // after its fault, which keeps it from being listed as left behind too.
      if (kind != ObjectKind::Object && o->kind != kind)
        AddFault("returned " + Describe(*o) + " where a " + KindName(kind) + " was declared");
      if (o->refs != 1)
        AddFault("returned " + Describe(*o) + " holding " + std::to_string(o->refs) +
                 " references; a new result holds exactly 1");
      o->testRefs += 1;  // the host holds the result for the test from now on
      taken = o;
    }
  }
  for (auto& [address, o] : objects_) {
    if (o->live && o->serial >= scope_.firstSerial && o.get() != taken && !o->leakReported) {
      // The flag also keeps CheckAccounting from reporting the same leak a second time.
      o->leakReported = true;
      AddFault("left " + Describe(*o) + " with " + References(o->refs) + " when it returned");
    }
  }
  // Cleared last, because AddFault needs the active scope to mark the faults above with the call's
  // name.
  scope_.active = false;
  return result;
}

std::string ObjectStore::Origin(const char* service) const {
  return scope_.active ? std::string(service) + " during " + scope_.what : service;
}

// --- object life -----------------------------------------------------------------------------

HostObj& ObjectStore::Create(ObjectKind kind, std::string origin, std::int32_t refs) {
  // Evicting before the new object exists means it can't be the one dropped.
  Evict();
  auto o = std::make_unique<HostObj>();
  o->kind = kind;
  o->serial = nextSerial_++;
  o->origin = std::move(origin);
  o->refs = refs;
  o->record = std::make_unique<Address[]>(kObjectRecordWords);
  // Must precede the SetWord calls, which note a value only for words that `expected` already has.
  // The zeros match the record, which make_unique also starts at zero.
  o->expected.assign(kObjectRecordWords, 0);
  // The handle is the record's own address. The record stays allocated while a dead object is
  // filed, so no new record can land on the same address.
  o->addr = AddressOf(o->record.get());
  SetWord(*o, 0, WordOf(refs));
  SetWord(*o, kind == ObjectKind::String ? kStringTagWord : kTagWord, TagOf(kind));
  HostObj& ref = *o;
  objects_[ref.addr] = std::move(o);
  return ref;
}

HostObj* ObjectStore::MakeString(std::string_view bytes, std::int32_t encoding, std::string origin,
                                 std::int32_t refs) {
  // One byte more than the text, for the header: "abc" takes 4 bytes. Failure returns before
  // Create, so nothing is filed.
  detail::GuardedRegion storage = detail::GuardedRegion::Allocate(bytes.size() + 1);
  if (!storage.valid()) return nullptr;
  storage.data()[0] = std::byte{kStorageHeader};
  if (!bytes.empty()) std::memcpy(storage.data() + 1, bytes.data(), bytes.size());
  storage.MakeReadOnly();  // host strings are immutable
  HostObj& o = Create(ObjectKind::String, std::move(origin), refs);
  o.length = bytes.size();
  o.preview = std::string(bytes.substr(0, kPreviewBytes));
  o.encoding = encoding;
  // Reads the storage's address while the local region still owns it; the move into the object
  // comes after.
  SetWord(o, kStringStorageWord, AddressOf(storage.data()));
  SetWord(o, kStringLengthWord, WordOf(static_cast<std::int32_t>(bytes.size())));
  SetWord(o, kStringEncodingWord, WordOf(encoding));
  o.storage = std::move(storage);
  return &o;
}

HostObj* ObjectStore::MakeBlock(std::string_view bytes, std::size_t size, std::string origin,
                                std::int32_t refs) {
  detail::GuardedRegion block = detail::GuardedRegion::Allocate(size);
  if (!block.valid()) return nullptr;
  // Copies all of `bytes`, so callers must pass no more than `size` of them.
  if (!bytes.empty()) std::memcpy(block.data(), bytes.data(), bytes.size());
  HostObj& o = Create(ObjectKind::MemoryBlock, std::move(origin), refs);
  o.size = static_cast<std::int32_t>(size);
  o.block = std::move(block);
  return &o;
}

HostObj* ObjectStore::MakeInstance(const std::string& className, std::size_t offset,
                                   std::size_t size, std::string origin, std::int32_t refs) {
  // The word less one byte is slack for rounding the start down to a word. With 8-byte words,
  // offset 16 and size 20, it asks for 43 bytes, 7 more than needed, and rounding takes at most 7.
  detail::GuardedRegion memory = detail::GuardedRegion::Allocate(offset + size + kWordSize - 1);
  if (!memory.valid()) return nullptr;
  Evict();
  const Address end = AddressOf(memory.data()) + memory.size();
  // With those numbers and an end at 0x2000, 0x1FDC rounds down to 0x1FD8; the data then runs from
  // 0x1FE8 to 0x1FFC, 4 bytes short of the end.
  const Address at = (end - offset - size) / kWordSize * kWordSize;
  auto o = std::make_unique<HostObj>();
  o->kind = ObjectKind::Instance;
  o->serial = nextSerial_++;
  o->origin = std::move(origin);
  o->refs = refs;
  o->addr = at;
  o->className = className;
  o->dataOffset = static_cast<std::int32_t>(offset);
  o->dataSize = static_cast<std::int32_t>(size);
  o->instanceMemory = std::move(memory);
  // Written directly, since an instance has no `expected` list. The count fills the first word, so
  // `offset` must leave room for it.
  WriteWord(at, 0, WordOf(refs));
  HostObj& ref = *o;
  objects_[at] = std::move(o);
  return &ref;
}

void ObjectStore::SetWord(HostObj& o, std::size_t i, Address value) {
  WriteWord(o.addr, i, value);
  // Memory and expectation change together; a write that bypasses this leaves them different,
  // which CheckRecord reports.
  if (i < o.expected.size()) o.expected[i] = value;
}

// Callers check `live` first: a second call would queue the address twice and write to an
// instance's closed memory. `testRefs` stays, so that CheckAccounting can tell the test still held
// the object.
void ObjectStore::Kill(HostObj& o) {
  o.live = false;
  o.refs = 0;
  // Comes before the regions are closed, because an instance's count word lies inside
  // `instanceMemory`.
  WriteWord(o.addr, 0, 0);
  o.storage.MakeInaccessible();
  o.cstring.MakeInaccessible();
  o.block.MakeInaccessible();
  o.instanceMemory.MakeInaccessible();
  quarantine_.push_back(o.addr);
  quarantineBytes_ += o.Footprint();
}

// Only called before an object is made, so no HostObj disappears under a caller's feet.
void ObjectStore::Evict() {
  while (!quarantine_.empty() &&
         (quarantine_.size() > kQuarantineObjects || quarantineBytes_ > kQuarantineBytes)) {
    auto it = objects_.find(quarantine_.front());
    quarantine_.pop_front();
    if (it == objects_.end()) continue;
    // The minimum keeps the unsigned total from wrapping below zero.
    quarantineBytes_ -= std::min(quarantineBytes_, it->second->Footprint());
    objects_.erase(it);
  }
}

void ObjectStore::Release(HostObj& o, const std::string& who) {
  // Returns before the count is touched, as a dead instance's memory can no longer be written.
  if (!o.live) {
    AddFault(who + ": " + Describe(o) + " was released twice");
    return;
  }
  if (scope_.active && o.serial < scope_.firstSerial)
    AddFault(who + ": released " + Describe(o) + ", which was only lent for the call");
  // The field is the true count; the word in memory and its expected value are rewritten from it,
  // replacing whatever a plug-in put there.
  --o.refs;
  WriteWord(o.addr, 0, WordOf(o.refs));
  if (!o.expected.empty()) o.expected[0] = WordOf(o.refs);
  if (o.refs <= 0) Kill(o);
}

void ObjectStore::CheckRecord(HostObj& o) {
  if (!o.live) return;
  const Address count = ReadWord(o.addr, 0);
  // The count has its own flag, apart from `recordReported`, so each of the two kinds of damage is
  // reported once per object.
  if (count != WordOf(o.refs) && !o.countWordReported) {
    o.countWordReported = true;
    AddFault("the reference count word of " + Describe(o) + " reads " +
             std::to_string(Low32(count)) + " but the host counts " + std::to_string(o.refs) +
             ": only the host may write it");
  }
  if (o.recordReported) return;
  if (o.kind == ObjectKind::Instance) {
    const auto* header = reinterpret_cast<const unsigned char*>(o.addr);
    // Nothing is written between the count word and the data, so those bytes must still be zero:
    // with 8-byte words and a data offset of 16, bytes 8 to 15.
    for (std::size_t i = kWordSize; i < static_cast<std::size_t>(o.dataOffset); ++i) {
      if (header[i] != 0) {
        o.recordReported = true;
        AddFault("byte " + std::to_string(i) + " of " + Describe(o) +
                 " was written although it lies before the instance data (data offset " +
                 std::to_string(o.dataOffset) + ")");
        break;
      }
    }
    return;
  }
  // Starts at 1 because word 0, the count, was compared above.
  for (std::size_t i = 1; i < o.expected.size(); ++i) {
    if (ReadWord(o.addr, i) != o.expected[i]) {
      o.recordReported = true;
      AddFault("word " + std::to_string(i) + " of " + Describe(o) +
               " was changed behind the host's back");
      break;
    }
  }
}

HostObj* ObjectStore::Find(Address a) {
  auto it = objects_.find(a);
  return it == objects_.end() ? nullptr : it->second.get();
}

const HostObj* ObjectStore::Find(Address a) const {
  auto it = objects_.find(a);
  return it == objects_.end() ? nullptr : it->second.get();
}

// Null comes back for every fault, but also for an allowed nil, which records none. The kind must
// match exactly; unlike in EndScope, Object does not stand for the others.
HostObj* ObjectStore::Expect(const char* service, Address a, ObjectKind kind, bool nilAllowed) {
  if (a == 0) {
    if (!nilAllowed) AddFault(std::string(service) + ": given nil for a " + KindName(kind));
    return nullptr;
  }
  HostObj* o = Find(a);
  if (!o) {
    AddFault(std::string(service) + ": " + Hex(a) + " is not an object of this host");
    return nullptr;
  }
  if (!o->live) {
    AddFault(std::string(service) + ": given " + Describe(*o) + ", which was already freed");
    return nullptr;
  }
  if (o->kind != kind) {
    AddFault(std::string(service) + ": given " + Describe(*o) + " where a " + KindName(kind) +
             " belongs");
    return nullptr;
  }
  // A damaged record is reported, yet the object is still returned.
  CheckRecord(*o);
  return o;
}

std::string ObjectStore::Describe(const HostObj& o) const {
  // Uses the HostObj's own fields and never the guarded memory, so it works for freed objects too.
  std::string d = o.kind == ObjectKind::Instance ? o.className + " instance" : KindName(o.kind);
  d += Concat({" ", Hex(o.addr)});
  switch (o.kind) {
    case ObjectKind::String:
      d += Concat({" ", Quoted(o.preview, kShownBytes)});
      break;
    case ObjectKind::MemoryBlock:
      d += Concat({" of ", std::to_string(o.size), " bytes"});
      break;
    case ObjectKind::FolderItem:
      d += o.path ? Concat({" ", Quoted(*o.path, kShownBytes)}) : std::string(" without a path");
      break;
    default:
      break;
  }
  return d + " (made by " + o.origin + ")";
}

int ObjectStore::LiveCount() const {
  int live = 0;
  for (const auto& [address, o] : objects_) live += o->live ? 1 : 0;
  return live;
}

std::vector<std::string> ObjectStore::CheckAccounting(std::vector<std::string> recordFaults) {
  // Only what can still matter: live objects, and freed ones the test still holds. The
  // quarantined dead stay behind for later double-release checks.
  std::vector<HostObj*> all;
  for (auto& [address, o] : objects_)
    if (o->live || o->testRefs > 0) all.push_back(o.get());
  // The map runs in address order, which can differ from run to run; by serial, faults come in the
  // order the objects were made.
  std::sort(all.begin(), all.end(),
            [](const HostObj* a, const HostObj* b) { return a->serial < b->serial; });

  // Must run before the releases below, which rewrite the count word and would wipe out a
  // plug-in's change to it.
  for (HostObj* o : all) CheckRecord(*o);
  for (std::string& f : recordFaults) faults_.push_back(std::move(f));

  for (HostObj* o : all) {
    // Taken and zeroed at once, so a later accounting doesn't drop the same references again.
    const int held = std::exchange(o->testRefs, 0);
    for (int i = 0; i < held; ++i) {
      if (!o->live) {
        // If the test holds 3 references but the count is 2, two releases free the object and the
        // third pass reports 1 reference still held.
        AddFault(Describe(*o) + " was freed while the test still held " + References(held - i) +
                 " to it");
        break;
      }
      Release(*o, "the test");
    }
  }

  // Taken before the leaks are added, so those come last in the returned list and don't stay in
  // the store.
  std::vector<std::string> faults = TakeFaults();
  for (HostObj* o : all) {
    if (!o->live) continue;
    if (!o->leakReported)
      faults.push_back("leaked: " + Describe(*o) + " still holds " + References(o->refs));
    // Frees the object even if its leak was reported earlier, so it can't show up in the next
    // accounting.
    Kill(*o);
  }
  return faults;
}

// Destroys every HostObj, so pointers and references handed out before are invalid afterwards.
void ObjectStore::Clear() { objects_.clear(); }

}  // namespace host
