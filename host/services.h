// The host services a plug-in can ask the resolver for, as a person reading a trace of their
// calls needs to know them: which arguments are integers, and what the answer is. One row per
// service, in the services' own table (services.cpp).
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

enum class ServiceAnswer { Nothing, Pointer, Integer };  // Pointer: an address or handle

struct ServiceShape {
  std::string_view name;
  std::uint32_t integerArguments;  // bit i set: argument i is a 32-bit integer, else an address
  ServiceAnswer answer;
};

// The shape of the service of that name; null for a name this host doesn't offer.
const ServiceShape* FindServiceShape(std::string_view name);

}  // namespace host
