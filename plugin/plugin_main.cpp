#include "plugin/plugin.h"

#include "classes/extensions.h"
#include "classes/timezone.h"
#include "core/services.h"

namespace korrin {

void RegisterPluginItems() {
  // No answer of the host is examined: every step is tried whatever the others did.
  services::PluginRegisterClass(&TimeZoneClass);
  services::PluginRegisterClassExtension(&FolderItemExtension);
  services::PluginRegisterClassExtension(&ObjectExtension);
  for (std::size_t row = 0; row < kGlobalMethodCount; ++row) {
    services::PluginRegisterMethod(&GlobalMethodTable[row]);
  }
}

}  // namespace korrin

extern "C" void REALPluginMain(korrin::HostResolver resolver) {
  korrin::StoredResolver = resolver;
  if (resolver != nullptr) {
    // Resolved here alone and not kept: it is needed once per call of the entry.
    using AnnounceVersion = void (*)(int32_t);
    if (auto announce = reinterpret_cast<AnnounceVersion>(resolver("RegisterPluginVersion"))) {
      announce(korrin::kPluginInterfaceVersion);
    }
  }
  korrin::RegisterPluginItems();
}
