#include "targets.h"

namespace soak {

std::vector<Target> Targets(const host::Host& h) {
  std::vector<Target> all;
  for (const host::DecodedMethod& m : h.GlobalMethods())
    all.push_back({Target::Global, &m, "", nullptr, m.declaration});
  for (const host::DecodedClass& c : h.Classes()) {
    for (const host::DecodedMethod& m : c.methods)
      all.push_back({Target::Method, &m, c.name, nullptr, c.name + "." + m.declaration});
    if (c.extension) continue;
    all.push_back({Target::Constructor, nullptr, c.name, nullptr, "New " + c.name});
    for (const host::DecodedProperty& p : c.properties)
      all.push_back({Target::Property, nullptr, c.name, &p, c.name + "." + p.name});
  }
  return all;
}

}  // namespace soak
