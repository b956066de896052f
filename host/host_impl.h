// Inside the stand-in host (not for its users): what one Host holds, room by room.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "loader.h"
#include "object_store.h"
#include "records.h"
#include "standin_host.h"

namespace host {

// What the resolver was asked and what it serves.
struct ResolverState {
  std::vector<LogEntry> log;
  std::map<std::string, int, std::less<>> requests;
  std::set<std::string, std::less<>> withdrawn;
  std::map<std::string, int, std::less<>> failAt;  // service -> calls to go before the failing one
  bool unknownNamesAreFaults = true;
  std::int64_t largestBlock = INT64_MAX;  // newMemoryBlock answers nil beyond it
  std::vector<std::string> unresolved;    // names asked for that no service has, first time each
};

struct Host::Impl {
  ObjectStore store;
  Registry registry;
  ResolverState resolver;
  std::vector<LoadedLibrary> libraries;
  std::string lastProperty;  // the property being read, for faults of a direct read

  void AddFault(std::string message) { store.AddFault(std::move(message)); }

  // The host the service entry points serve now; null when there is none.
  static Impl* Current() { return Host::current_ ? Host::current_->impl_.get() : nullptr; }

  // --- call preparation (call_preparation.cpp) ---
  const DecodedClass& ClassOrThrow(std::string_view cls) const;
  bool TypeMatches(const std::string& declared, const detail::ArgSpec& arg) const;
  void CheckArgument(const detail::ArgSpec& arg, const std::string& what) const;
  void CheckReceiver(const DecodedClass& c, const detail::ArgSpec& receiver) const;
  // The checks every call passes before the plug-in runs, whether the method was chosen by
  // its C++ types or given: every argument of its declared type and live, the receiver one the
  // method's class takes, a function to call. Then the call's scope begins.
  void Admit(const DecodedClass* owner, const DecodedMethod& method, const std::string& display,
             const detail::ArgSpec* args, std::size_t count);
};

// The entry point of a service, or 0 when the host offers none of that name (services.cpp).
Address ServiceEntry(std::string_view name);
// The services that FailNth can make fail.
bool IsFailable(std::string_view name);

}  // namespace host
