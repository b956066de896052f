#include "shared_host.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace host {

Host& SharedHost(PluginEntry entry) {
  static const PluginEntry loaded = entry;
  static Host* const shared = [] {
    auto* made = new Host;  // never destroyed: see the header
    made->Load(loaded);
    return made;
  }();
  if (entry != loaded)
    throw std::logic_error("SharedHost: the program's host has another plug-in loaded");
  return *shared;
}

Address GlobalFunctionAddress(const Host& host, std::string_view name) {
  const std::vector<const DecodedMethod*> methods = host.FindMethods("", name);
  if (methods.size() != 1)
    throw std::logic_error(std::to_string(methods.size()) + " global methods are registered as " +
                           std::string(name) + ", where one was looked for");
  return methods[0]->function;
}

}  // namespace host
