#include "fault_sites.h"

#include <algorithm>
#include <vector>

#include "host_impl.h"
#include "text.h"

namespace host {
namespace {

using Impl = Host::Impl;

const char* Verb(Access access) {
  switch (access) {
    case Access::Read:
      return "read";
    case Access::Write:
      return "wrote";
    case Access::Execute:
      return "ran code";
    default:
      return "touched";
  }
}

// The object as a crash report names it: an argument of the running call by its place, any
// other by what made it.
std::string Named(const Impl& h, const HostObj& o) {
  const std::string freed = o.live ? "" : "freed ";
  if (o.live && h.store.InScope())
    for (const CallArgument& a : h.callArguments)
      if (a.handle == o.addr)
        return Concat({"the borrowed ", KindName(o.kind), " ", a.place, " of ", h.callName});
  switch (o.kind) {
    case ObjectKind::String:
      return Concat({"the ", freed, "string ", Quoted(o.preview, 16), " made by ", o.origin});
    case ObjectKind::MemoryBlock:
      return Concat(
          {"the ", freed, std::to_string(o.size), "-byte memory block made by ", o.origin});
    case ObjectKind::Instance:
      return Concat({"the ", freed, o.className, " instance made by ", o.origin});
    default:
      return Concat({"the ", freed, KindName(o.kind), " made by ", o.origin});
  }
}

struct Part {
  const detail::GuardedRegion* region;
  std::string what;  // "the text of ", "" ...: the words before the object's name
  std::size_t skip;  // bytes of the region before the part begins (the string's header byte)
};

std::string Bytes(std::size_t n) { return Plural(n, "byte", "bytes"); }

}  // namespace

std::string DescribeAccess(Address address, Access access) {
  const Impl* h = Impl::Current();
  if (!h) return {};
  const Address page = detail::PageSize();
  // Inside or just past an object first: the bytes before one may be the guard page after
  // another's, which that one's "past the end" explains.
  for (const bool before : {false, true}) {
    std::string found;
    h->store.ForEachObject([&](const HostObj& o) {
      const Part parts[] = {
          {&o.storage, "the text of ", 1},
          {&o.cstring, "the C string StringGetCString gave for ", 0},
          {&o.block, "", 0},
          {&o.instanceMemory, "the instance data of ", 0},
      };
      for (const Part& p : parts) {
        if (!found.empty() || !p.region->valid()) continue;
        const Address data = AddressOf(p.region->data());
        const Address begin = data + std::min(p.skip, p.region->size());
        const Address end = data + p.region->size();
        const Address base = end - (p.region->footprint() - page);  // the mapping's first byte
        const std::string object = p.what + Named(*h, o);
        if (!before && address >= begin && address < end)
          found = Concat({Verb(access), access == Access::Write ? " into " : " ", object,
                          o.live ? "" : " after it was freed"});
        else if (!before && address >= end && address - end < page)
          found =
              Concat({Verb(access), " ", Bytes(address - end + 1), " past the end of ", object});
        else if (before && address < base && base - address <= page)
          found =
              Concat({Verb(access), " ", Bytes(begin - address), " before the start of ", object});
      }
    });
    if (!found.empty()) return found;
  }
  return {};
}

std::string DescribeNullCall() {
  const Impl* h = Impl::Current();
  if (!h) return {};
  std::vector<std::string> names;
  for (const LogEntry& e : h->resolver.log)
    if (e.kind == LogEntry::Resolve && e.result == 0 && !e.name.empty() &&
        std::find(names.begin(), names.end(), e.name) == names.end())
      names.push_back(e.name);
  if (names.empty()) return {};
  std::string text = "the resolver answered null for ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
    text += Quoted(names[i]);
    text += h->resolver.withdrawn.count(names[i]) ? " (withdrawn)" : " (not offered by this host)";
  }
  return text + (names.size() == 1 ? ": the plug-in called that service through null"
                                   : ": the plug-in called one of them through null");
}

}  // namespace host
