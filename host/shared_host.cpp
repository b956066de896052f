/*
 * Keeps one heap-made Host for the whole program behind a mutex. Whichever SharedHost overload
 * runs first creates and loads it; later calls get the same host back if they name the same
 * plug-in, and an exception if they name another. What was loaded is remembered as an entry or as
 * a file, never both. GlobalFunctionAddress takes no lock and searches a host that is already
 * loaded.
 */
#include "shared_host.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

namespace {

// The one host of the program and what it loaded: an entry point or a library file.
struct Shared {
  std::mutex mutex;
  Host* host = nullptr;  // never destroyed: see the header
  PluginEntry entry = nullptr;
  std::string file;
};

Shared& TheShared() {
  static Shared* const shared = new Shared;
  return *shared;
}

[[noreturn]] void AnotherLoaded() {
  throw std::logic_error("SharedHost: the program's host has another plug-in loaded");
}

}  // namespace

Host& SharedHost(PluginEntry entry) {
  Shared& s = TheShared();
  const std::lock_guard<std::mutex> lock(s.mutex);
  if (s.host == nullptr) {
    auto* made = new Host;
    made->Load(entry);
    s.host = made;
    s.entry = entry;
  } else if (s.entry != entry || !s.file.empty()) {
    AnotherLoaded();
  }
  return *s.host;
}

Host& SharedHost(const std::string& libraryFile) {
  Shared& s = TheShared();
  const std::lock_guard<std::mutex> lock(s.mutex);
  if (s.host == nullptr) {
    auto* made = new Host;
    std::string error;
    if (!made->LoadLibraryFile(libraryFile, &error)) {
      // Deleting the failed host clears Host::current_; without that, the Host constructor would
      // throw at the next attempt. s.host is still null here, so a later call may try again.
      delete made;
      throw std::runtime_error(error);
    }
    s.host = made;
    s.file = libraryFile;
  } else if (s.file != libraryFile) {
    AnotherLoaded();
  }
  return *s.host;
}

Address GlobalFunctionAddress(const Host& host, std::string_view name) {
  const std::vector<const DecodedMethod*> methods = host.FindMethods("", name);
  if (methods.size() != 1)
    throw std::logic_error(std::to_string(methods.size()) + " global methods are registered as " +
                           std::string(name) + ", where one was looked for");
  return methods[0]->function;
}

}  // namespace host
