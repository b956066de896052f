// Inside the stand-in host (not for its users): what one Host holds, room by room.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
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
  // Shown every entry of the log once it is complete (a service call once it is answered).
  std::function<void(const LogEntry&)> watcher;
};

// The loading of the plug-in: the thread it ran on, whether REALPluginMain runs now.
struct LoadingState {
  bool started = false;  // Load was called: the services serve its thread alone from then on
  bool running = false;  // REALPluginMain has not returned yet
  unsigned long long thread = 0;
};

// An object handed to the running call, and its place there ("argument 1", "the receiver").
struct CallArgument {
  Address handle = 0;
  std::string place;
};

struct Host::Impl {
  ObjectStore store;
  Registry registry;
  ResolverState resolver;
  std::vector<LoadedLibrary> libraries;
  std::string lastProperty;  // the property being read, for faults of a direct read
  LoadingState loading;
  // The call Admit let in last, and the objects it was handed, for crash reports.
  std::string callName;
  std::vector<CallArgument> callArguments;
  // Faults of services called on another thread, which may come at any time: kept apart,
  // behind a lock, and marked with no call (none of the loading thread's calls made them).
  std::mutex threadFaultsLock;
  std::vector<std::string> threadFaults;

  void AddFault(std::string message) { store.AddFault(std::move(message)); }
  void AddThreadFault(std::string message) {
    const std::lock_guard<std::mutex> hold(threadFaultsLock);
    threadFaults.push_back(std::move(message));
  }
  std::vector<std::string> TakeThreadFaults() {
    const std::lock_guard<std::mutex> hold(threadFaultsLock);
    return std::exchange(threadFaults, {});
  }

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
// The number of the thread running now, as the system and its debuggers number threads.
unsigned long long ThreadNumber();

}  // namespace host
