// What the soak calls: everything the plug-in registered with the host.
#pragma once

#include <string>
#include <vector>

#include "host/standin_host.h"

namespace soak {

struct Target {
  enum Kind { Global, Method, Constructor, Property } kind;
  const host::DecodedMethod* method = nullptr;  // Global, Method
  std::string className;                        // Method, Constructor, Property
  const host::DecodedProperty* property = nullptr;
  std::string display;
};

// Every global method, every method of every class and class extension, and the constructor
// and every property of every class, in registration order. The pointers hold while `h`'s
// registry is unchanged.
std::vector<Target> Targets(const host::Host& h);

}  // namespace soak
