/*
 * Decodes the raw words of records a plug-in registers into plain structs, and later tells which
 * of those records no longer read as they did. Registration comes first: AddClass and AddMethod
 * probe memory before reading it, hand each fault to the caller's sink and append the result to
 * the registry. Validate then judges the registry as a whole, while ChangedRecords and
 * DataOffsetChanged compare present memory with the words kept at registration. Those two share
 * the list of reported addresses, so a change that one has named is not named again by the other.
 */
#include "records.h"

#include <algorithm>
#include <map>

#include "declaration.h"
#include "declared_types.h"
#include "memory_probe.h"
#include "object_store.h"  // Hex
#include "text.h"

namespace host {
namespace {

// Bounds the row count before it is multiplied into a byte size, so a garbage count becomes a
// fault instead of a huge probe.
constexpr std::int32_t kMaxListCount = 100000;
constexpr std::size_t kMaxText = 1 << 16;

// The text a record's word points to. Pointing into unreadable memory is a fault of its own,
// named with the record and the word; nullopt then, as for a null word or a text without end,
// whose faults the caller names.
std::optional<std::string> TextOfWord(Address word, const std::string& where, const char* wordName,
                                      const FaultSink& fault, bool* unreadable = nullptr) {
  bool bad = false;
  std::optional<std::string> text = ReadText(word, kMaxText - 1, &bad);
  if (bad)
    fault(where + ": the " + wordName + " word points to unreadable memory (" + Hex(word) + ")");
  // Set on success too, so a caller can tell a fault already recorded here from a null or endless
  // text, which it must name itself.
  if (unreadable) *unreadable = bad;
  return text;
}

// The record's words, when all of them are readable memory; a fault naming it when not.
bool RecordReadable(Address record, std::size_t words, const std::string& what,
                    const FaultSink& fault) {
  if (IsReadable(record, words * kWordSize)) return true;
  fault(what + " at " + Hex(record) + " is not readable memory");
  return false;
}

// A true answer is what lets AddClass walk the rows: the count lies in 0..kMaxListCount and the
// whole list is readable. The checks run in this order because the size below needs a count that
// is not negative.
bool ListUsable(Address list, std::int32_t count, std::size_t rowWords, const std::string& what,
                const FaultSink& fault) {
  if (count < 0 || count > kMaxListCount) {
    fault(what + " count " + std::to_string(count) + " is not usable");
    return false;
  }
  if (count > 0 && list == 0) {
    fault(what + " count is " + std::to_string(count) + " but the list is null");
    return false;
  }
  // With 8-byte words, 3 property rows of 10 words make 3 * 10 * 8 = 240 bytes.
  const std::size_t bytes = static_cast<std::size_t>(count) * rowWords * kWordSize;
  if (!IsReadable(list, bytes)) {
    fault(what + " list at " + Hex(list) + " (" +
          Plural(static_cast<std::size_t>(count), "row", "rows") + " of " +
          std::to_string(rowWords * kWordSize) + " bytes) is not readable memory");
    return false;
  }
  return true;
}

// The text two methods share when they count as the same overload. "Foo" with an integer and a
// string parameter gives "foo(integer,string,)". Parameter names and the result are left out, so
// methods that differ only in those collide.
std::string OverloadKey(const DecodedMethod& m) {
  std::string key = ToLower(m.name) + "(";
  for (const auto& [name, type] : m.params) key += type + ",";
  return key + ")";
}

// Methods of one list that the host can't tell apart by their parameters.
void CheckOverloads(const std::vector<DecodedMethod>& methods, const std::string& where,
                    std::vector<std::string>& faults) {
  std::map<std::string, std::size_t> first;
  for (std::size_t i = 0; i < methods.size(); ++i) {
    // An unparsed method has neither name nor parameters, so all of them would share the key "()"
    // and be reported as overloads of each other.
    if (!methods[i].parsed) continue;
    // emplace keeps the first index for a key, so later repeats are each paired with the first:
    // equal methods at 0, 2 and 5 give "0 and 2" and "0 and 5".
    const auto [it, fresh] = first.emplace(OverloadKey(methods[i]), i);
    if (fresh) continue;
    faults.push_back(where + " " + std::to_string(it->second) + " and " + std::to_string(i) +
                     " are the same overload, " + Quoted(methods[it->second].declaration) +
                     " and " + Quoted(methods[i].declaration) +
                     ": the host can't tell them apart by their parameters");
  }
}

}  // namespace

// The first version gets no separator and the last of several gets ", then ": 4, 5, 5 becomes "4,
// 5, then 5", a single 4 stays "4", and an empty list gives an empty text.
std::string AnnouncedVersions(const Registry& registry) {
  std::string out;
  for (std::size_t i = 0; i < registry.versions.size(); ++i)
    out += (i == 0                              ? ""
            : i + 1 == registry.versions.size() ? ", then "
                                                : ", ") +
           std::to_string(registry.versions[i]);
  return out;
}

// --- decoding --------------------------------------------------------------------------------

bool Registry::IsTypeName(const std::string& lowered) const {
  // The answer depends on when it is asked. DecodeMethod asks during registration, so a plug-in
  // class counts only if it is already in `classes` by then.
  return IsKnownType(lowered) || IsPluginClass(lowered);
}

// Searches from the back, and extensions match as well as classes. The pointer goes into the
// `classes` vector, so it must not be kept across a later AddClass.
const DecodedClass* Registry::FindClass(std::string_view name) const {
  for (auto it = classes.rbegin(); it != classes.rend(); ++it)
    if (EqualsIgnoringCase(it->name, name)) return &*it;
  return nullptr;
}

bool Registry::IsPluginClass(std::string_view name) const {
  for (const DecodedClass& c : classes)
    if (!c.extension && EqualsIgnoringCase(c.name, name)) return true;
  return false;
}

// Returns a method even when decoding fails, filled up to the point of failure. Empty `words` mark
// an unreadable record, and `parsed` tells whether name, parameters and result mean anything.
DecodedMethod Registry::DecodeMethod(Address row, const std::string& where,
                                     const FaultSink& fault) const {
  DecodedMethod m;
  m.record = row;
  if (!RecordReadable(row, kMethodWords, where + ": the record", fault)) return m;
  m.words = ReadWords(row, kMethodWords);
  m.function = m.words[kMethodFunctionWord];
  bool unreadable = false;
  const std::optional<std::string> text =
      TextOfWord(m.words[kMethodDeclarationWord], where, "declaration", fault, &unreadable);
  if (!text) {
    // TextOfWord has already named an unreadable word, so this keeps one bad word from giving two
    // faults.
    if (!unreadable) fault(where + ": the declaration word does not point to a text");
    return m;
  }
  m.declaration = *text;
  std::string why;
  if (const std::optional<Declaration> d = ParseDeclaration(m.declaration, &why)) {
    m.name = d->name;
    m.params = d->params;
    m.result = d->result;
    m.parsed = true;
    // An unknown type is a fault but leaves `parsed` true, so the method still takes part in the
    // overload check.
    for (const auto& [param, type] : m.params)
      if (!IsTypeName(type))
        fault(where + ": unknown type '" + type + "' in " + Quoted(m.declaration));
    if (!m.result.empty() && !IsTypeName(m.result))
      fault(where + ": unknown type '" + m.result + "' in " + Quoted(m.declaration));
  } else {
    fault(where + ": " + why);
  }
  // Checked last so that the message can quote the declaration; a method without a declaration
  // text has returned before this.
  if (m.function == 0) fault(where + ": " + Quoted(m.declaration) + " has no function");
  return m;
}

// The number in the fault's name is the list size before the push, so the first method is 0. A
// method that failed to decode is pushed as well, which keeps these numbers equal to the indices
// CheckOverloads prints.
void Registry::AddMethod(Address record, const FaultSink& fault) {
  methods.push_back(
      DecodeMethod(record, "PluginRegisterMethod " + std::to_string(methods.size()), fault));
}

void Registry::WriteDataOffset(Address record, std::int32_t offset) {
  if (IsWritable(record + kClassDataOffsetWord * kWordSize, kWordSize))
    WriteWord(record, kClassDataOffsetWord, WordOf(offset));
  // Updates every class entry made from this record. If one record was registered twice, both
  // entries then expect the value written last, and neither is reported as changed because of the
  // host's own write.
  for (DecodedClass& c : classes)
    if (c.record == record && !c.extension) c.dataOffset = offset;
}

// A null or unreadable record is dropped. Past those two checks the class is added whatever other
// faults it has, so an entry in `classes` always holds all kClassWords words, which ChangedRecords
// relies on when it indexes them.
void Registry::AddClass(Address record, bool extension, std::int32_t dataOffset,
                        const FaultSink& fault) {
  const char* service = extension ? "PluginRegisterClassExtension" : "PluginRegisterClass";
  if (record == 0) {
    fault(std::string(service) + ": given a null record");
    return;
  }
  if (!RecordReadable(record, kClassWords, std::string(service) + ": the record", fault)) return;
  DecodedClass c;
  c.record = record;
  c.extension = extension;
  c.words = ReadWords(record, kClassWords);
  c.version = Low32(c.words[kClassVersionWord]);
  bool unreadable = false;
  const std::optional<std::string> name = TextOfWord(
      c.words[kClassNameWord], std::string(service) + ": the class record at " + Hex(record),
      "name", fault, &unreadable);
  if ((!name || name->empty()) && !unreadable)
    fault(std::string(service) + ": the class record has no name");
  c.name = name.value_or("");
  const std::string where = std::string(service) + " " + NameOrPlaceholder(c.name);
  // Asked of classes only, because an extension's data offset word is read and not written.
  if (!extension && !IsWritable(record + kClassDataOffsetWord * kWordSize, kWordSize))
    fault(where + ": the record at " + Hex(record) +
          " is read-only memory: the host can't write the data offset into its word " +
          std::to_string(kClassDataOffsetWord));
  c.dataSize = Low32(c.words[kClassDataSizeWord]);
  if (c.dataSize < 0) fault(where + ": negative instance data size " + std::to_string(c.dataSize));
  c.constructor = c.words[kClassConstructorWord];
  const Address propertyList = c.words[kClassPropertiesWord];
  const std::int32_t propertyCount = Low32(c.words[kClassPropertyCountWord]);
  // An unusable list costs the class its properties but not its registration; the methods below
  // are treated the same way.
  if (ListUsable(propertyList, propertyCount, kPropertyWords, where + ": property", fault)) {
    for (std::int32_t i = 0; i < propertyCount; ++i) {
      DecodedProperty p;
      // Row i starts i * kPropertyWords words into the list, so row 2 is 20 words in. ListUsable
      // has probed the whole list, so the rows are read without a probe of their own.
      p.record = propertyList + static_cast<Address>(i) * kPropertyWords * kWordSize;
      p.words = ReadWords(p.record, kPropertyWords);
      const std::string at = where + " property " + std::to_string(i);
      bool nameUnreadable = false, typeUnreadable = false;
      const std::optional<std::string> pname =
          TextOfWord(p.words[kPropertyNameWord], at, "name", fault, &nameUnreadable);
      const std::optional<std::string> ptype =
          TextOfWord(p.words[kPropertyTypeWord], at, "type", fault, &typeUnreadable);
      if ((!pname || pname->empty()) && !nameUnreadable) fault(at + ": no name");
      if ((!ptype || !IsKnownType(ToLower(*ptype))) && !typeUnreadable)
        fault(at + ": no known type");
      p.name = pname.value_or("");
      p.type = ptype.value_or("");
      // The signed type lets a word with all bits set compare equal to -1, the mark for a property
      // read from the instance data.
      p.getter = static_cast<std::intptr_t>(p.words[kPropertyGetterWord]);
      p.parameter = Low32(p.words[kPropertyParameterWord]);
      if (p.getter == 0)
        fault(at + " (" + p.name + "): the getter word is neither -1 nor a function");
      c.properties.push_back(std::move(p));
    }
  }
  const Address methodList = c.words[kClassMethodsWord];
  const std::int32_t methodCount = Low32(c.words[kClassMethodCountWord]);
  if (ListUsable(methodList, methodCount, kMethodWords, where + ": method", fault)) {
    for (std::int32_t i = 0; i < methodCount; ++i)
      c.methods.push_back(
          DecodeMethod(methodList + static_cast<Address>(i) * kMethodWords * kWordSize,
                       where + " method " + std::to_string(i), fault));
  }
  // An extension keeps the offset word as found. A class must be in the list before
  // WriteDataOffset runs, since that finds its entry by record address; `c.words` was copied
  // earlier and so still holds the word from before the write.
  if (extension) {
    c.dataOffset = Low32(c.words[kClassDataOffsetWord]);
    classes.push_back(std::move(c));
  } else {
    classes.push_back(std::move(c));
    WriteDataOffset(record, dataOffset);
  }
}

// Both asks and marks: the address counts as reported from the first call on. Call it only once a
// fault is certain, or a later real change goes unnamed.
bool Registry::FirstReport(Address what) {
  if (std::find(reported_.begin(), reported_.end(), what) != reported_.end()) return false;
  reported_.push_back(what);
  return true;
}

// Checks one class with probes of its own, where ChangedRecords takes the same answers from its
// batch.
std::optional<std::string> Registry::DataOffsetChanged(const DecodedClass& c) {
  const Address word = c.record + kClassDataOffsetWord * kWordSize;
  if (c.extension || !IsReadable(c.record, kClassWords * kWordSize) || !IsWritable(word, kWordSize))
    return std::nullopt;
  return DataOffsetReads(c, Low32(ReadWord(c.record, kClassDataOffsetWord)));
}

std::optional<std::string> Registry::DataOffsetReads(const DecodedClass& c, std::int32_t offset) {
  // The order matters: FirstReport runs only when the value differs. Asked first, it would mark an
  // intact word as reported and silence a later change.
  if (offset == c.dataOffset || !FirstReport(c.record + kClassDataOffsetWord * kWordSize))
    return std::nullopt;
  return "the data offset word of class " + NameOrPlaceholder(c.name) + " reads " +
         std::to_string(offset) + " but the host wrote " + std::to_string(c.dataOffset);
}

// The records must stay as registered for as long as the plug-in is loaded. They are checked
// after every call, so all of them are read in one batch (and the data offset words probed for
// writing in one more): a class, its properties and its methods, then the global methods. A
// record that was unreadable at registration has no words to compare and is left out.
std::vector<std::string> Registry::ChangedRecords() {
  std::vector<MemoryRange> ranges;
  std::vector<MemoryRange> offsetWords;  // of each class (not extension), in order
  std::size_t words = 0;
  // Queues one record and counts its words. `intact` below has to skip the same empty records, or
  // the two passes fall out of step.
  auto add = [&](Address record, const std::vector<Address>& registered) {
    if (registered.empty()) return;
    ranges.push_back({record, registered.size() * kWordSize});
    words += registered.size();
  };
  for (const DecodedClass& c : classes) {
    add(c.record, c.words);
    for (const DecodedProperty& p : c.properties) add(p.record, p.words);
    for (const DecodedMethod& m : c.methods) add(m.record, m.words);
    // One entry for each class and none for an extension; `offsetWord` below advances by the same
    // rule.
    if (!c.extension)
      offsetWords.push_back({c.record + kClassDataOffsetWord * kWordSize, kWordSize});
  }
  for (const DecodedMethod& m : methods) add(m.record, m.words);
  // Sized once every record is queued, with the ranges back to back. A class with 2 properties and
  // 1 method takes 18 + 2 * 10 + 3 = 41 words.
  std::vector<Address> now(words);
  ReadRanges(ranges, reinterpret_cast<char*>(now.data()));
  MarkWritable(offsetWords);

  // The batch's records in the order added: whether each was readable, and its words now.
  std::size_t next = 0;
  const Address* cursor = now.data();
  // Steps past a record's words even when it was unreadable, so the next record still finds its
  // own.
  auto take = [&](std::size_t count) {
    const bool readable = ranges[next++].ok;
    const Address* at = cursor;
    cursor += count;
    return std::pair{readable, at};
  };
  // Consumes the next record of the batch, so it must be called exactly once per record, in the
  // order they were added.
  auto intact = [&](const std::vector<Address>& registered) {
    if (registered.empty()) return true;
    const auto [readable, at] = take(registered.size());
    return readable && std::equal(registered.begin(), registered.end(), at);
  };

  std::vector<std::string> faults;
  auto report = [&](Address record, const std::string& what) {
    if (FirstReport(record))
      faults.push_back("the registered record of " + what + " changed after registration");
  };
  std::size_t offsetWord = 0;
  for (const DecodedClass& c : classes) {
    const auto [readable, at] = take(kClassWords);
    // Worked out before `readable` is looked at, so the index moves on for an unreadable class
    // too. Extensions stop at the first operand and leave it alone.
    const bool hostsWord = !c.extension && offsetWords[offsetWord++].ok;
    if (readable) {
      if (hostsWord) {
        if (std::optional<std::string> fault = DataOffsetReads(c, Low32(at[kClassDataOffsetWord])))
          faults.push_back(*fault);
      }
      // The data offset word is the host's to write; the rest must read as registered.
      for (std::size_t i = 0; i < kClassWords; ++i) {
        // The offset word is exempt only while it is writable and belongs to a class; otherwise it
        // is compared with the registered word like the others.
        if (at[i] != c.words[i] && !(hostsWord && i == kClassDataOffsetWord)) {
          report(c.record, "class " + c.name);
          break;
        }
      }
    } else {
      report(c.record, "class " + c.name);
    }
    // The rows of a class whose record is gone are not looked at.
    for (const DecodedProperty& p : c.properties)
      if (!intact(p.words) && readable) report(p.record, c.name + "." + p.name);
    // `intact` stands before `readable`, as for the properties above, because it must run to move
    // the cursor. The other way round, an unreadable class would skip its rows and every later
    // record would be compared with the wrong words.
    for (const DecodedMethod& m : c.methods)
      if (!intact(m.words) && readable) report(m.record, c.name + "." + m.declaration);
  }
  for (const DecodedMethod& m : methods)
    if (!intact(m.words)) report(m.record, m.declaration);
  return faults;
}

// --- rules -----------------------------------------------------------------------------------

std::size_t PropertyWidth(const Registry& registry, const DecodedProperty& p) {
  const std::string type = ToLower(p.type);
  // A property of a plug-in class type takes the width of an instance, whatever that class's own
  // data size is.
  if (registry.IsPluginClass(type)) return kInstanceType.width;
  const DeclaredType* t = FindDeclaredType(type);
  return t ? t->width : 0;
}

// The sum is taken in 64 bits so that a large offset can't overflow. With 16 bytes of data, 8
// bytes at offset 8 fit (8 + 8 = 16) and at offset 12 do not (20). A negative data size holds
// nothing.
bool PropertyInsideData(const DecodedProperty& p, std::size_t width, std::int32_t dataSize) {
  return p.parameter >= 0 &&
         std::int64_t{p.parameter} + static_cast<std::int64_t>(width) <= std::int64_t{dataSize};
}

std::vector<std::string> Validate(const Registry& registry) {
  std::vector<std::string> faults;
  // Only the last announced version is compared with kInterfaceVersion. Announcing 4, then 5
  // passes that test and draws only the fault for announcing more than once.
  if (registry.versions.empty())
    faults.push_back("announces no interface version: RegisterPluginVersion is never called");
  else if (registry.versions.back() != kInterfaceVersion)
    faults.push_back("announces interface version " + std::to_string(registry.versions.back()) +
                     "; the records korrin-host reads are those of version " +
                     std::to_string(kInterfaceVersion));
  if (registry.versions.size() > 1)
    faults.push_back("announces its interface version " + std::to_string(registry.versions.size()) +
                     " times (" + AnnouncedVersions(registry) + "); once is enough");
  if (registry.classes.empty() && registry.methods.empty())
    faults.push_back("registers no class, no extension and no global method");

  std::map<std::string, std::string> classNames;  // lower-cased name -> first spelling
  for (const DecodedClass& c : registry.classes) {
    const std::string where =
        std::string(c.extension ? "extension " : "class ") + NameOrPlaceholder(c.name);
    if (c.version != kInterfaceVersion)
      faults.push_back(where + ": the record's format version is " + std::to_string(c.version) +
                       ", not " + std::to_string(kInterfaceVersion));
    // An extension may share a name with a class or another extension. Empty names are left out
    // because decoding has already faulted them, and they would otherwise count as repeats of each
    // other.
    if (!c.extension && !c.name.empty() && !classNames.emplace(ToLower(c.name), c.name).second)
      faults.push_back(where + " is registered twice");
    if (c.extension && c.dataSize != 0)
      faults.push_back(where + ": " + std::to_string(c.dataSize) +
                       " bytes of instance data, but an extension has none of its own (0)");
    if (c.extension && c.constructor)
      faults.push_back(where + " has a constructor, but the host constructs no extension");

    // Lower-cased name to the place of its first use, started afresh for each class, so two
    // classes may have properties of the same name.
    std::map<std::string, std::size_t> propertyNames;
    for (std::size_t i = 0; i < c.properties.size(); ++i) {
      const DecodedProperty& p = c.properties[i];
      const std::string at = where + " property " + NameOrPlaceholder(p.name);
      if (!p.name.empty()) {
        const auto [it, fresh] = propertyNames.emplace(ToLower(p.name), i);
        if (!fresh)
          faults.push_back(at + " appears twice, at places " + std::to_string(it->second) +
                           " and " + std::to_string(i));
      }
      // With a getter function the parameter is not taken as an offset into the instance data, so
      // there are no bytes to check.
      if (p.getter != -1) continue;
      const std::size_t width = PropertyWidth(registry, p);
      if (width == 0) continue;  // an unknown type is a fault of its own
      if (!PropertyInsideData(p, width, c.dataSize))
        faults.push_back(
            at + ": the " + std::to_string(width) + " bytes at offset " +
            std::to_string(p.parameter) + " lie outside the " +
            Plural(static_cast<std::size_t>(std::max(c.dataSize, 0)), "byte", "bytes") +
            " of instance data");
    }
    CheckOverloads(c.methods, where + " methods", faults);
  }
  CheckOverloads(registry.methods, "global methods", faults);
  return faults;
}

}  // namespace host
