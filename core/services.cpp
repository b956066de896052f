#include "core/services.h"

#include <type_traits>

namespace korrin {

constinit HostResolver StoredResolver = nullptr;

namespace {

// The services by number, in the order of KORRIN_HOST_SERVICES.
enum Service {
#define KORRIN_SERVICE_NUMBER(result, name, parameters, arguments) k##name,
  KORRIN_HOST_SERVICES(KORRIN_SERVICE_NUMBER)
#undef KORRIN_SERVICE_NUMBER
      kServiceCount
};

constexpr const char* kServiceNames[kServiceCount] = {
#define KORRIN_SERVICE_NAME(result, name, parameters, arguments) #name,
    KORRIN_HOST_SERVICES(KORRIN_SERVICE_NAME)
#undef KORRIN_SERVICE_NAME
};

// The ServiceBinding slots.
constinit void* ServiceSlots[kServiceCount] = {};

// The entry of `service` as a function of type Function, or null while it can't be resolved.
template <class Function>
Function Bound(Service service) {
  void*& slot = ServiceSlots[service];
  if (slot == nullptr && StoredResolver != nullptr) slot = StoredResolver(kServiceNames[service]);
  return reinterpret_cast<Function>(slot);
}

// What a service gives while it can't be resolved: 0, nil, or nothing.
template <class Result>
constexpr Result Unresolved() {
  if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace

namespace services {

// Each wrapper calls the bound entry, or gives Unresolved() while there is none.
#define KORRIN_DEFINE_SERVICE(result, name, parameters, arguments)    \
  result name parameters {                                            \
    const auto entry = Bound<result(*) parameters>(k##name);          \
    return entry != nullptr ? entry arguments : Unresolved<result>(); \
  }
KORRIN_HOST_SERVICES(KORRIN_DEFINE_SERVICE)
#undef KORRIN_DEFINE_SERVICE

}  // namespace services
}  // namespace korrin
