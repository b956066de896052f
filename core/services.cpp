#include "core/services.h"

namespace korrin {

constinit HostResolver StoredResolver = nullptr;

namespace {

enum Service {
  kPluginRegisterClass,
  kPluginRegisterClassExtension,
  kPluginRegisterMethod,
  kStringGetCString,
  kREALBuildString,
  kREALUnlockString,
  kREALpathFromFolderItem,
  kNewMemoryBlock,
  kMemoryBlockGetPtr,
  kMemoryBlockGetSize,
  kREALGetStringEncoding,
  kREALSetStringEncoding,
  kServiceCount
};

constexpr const char* kServiceNames[kServiceCount] = {
    "PluginRegisterClass",    "PluginRegisterClassExtension",
    "PluginRegisterMethod",   "StringGetCString",
    "REALBuildString",        "REALUnlockString",
    "REALpathFromFolderItem", "newMemoryBlock",
    "memoryBlockGetPtr",      "memoryBlockGetSize",
    "REALGetStringEncoding",  "REALSetStringEncoding",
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

}  // namespace

namespace services {

void PluginRegisterClass(ClassDefinition* record) {
  if (auto entry = Bound<void (*)(ClassDefinition*)>(kPluginRegisterClass)) entry(record);
}

void PluginRegisterClassExtension(ClassDefinition* record) {
  if (auto entry = Bound<void (*)(ClassDefinition*)>(kPluginRegisterClassExtension)) entry(record);
}

void PluginRegisterMethod(const MethodDefinition* record) {
  if (auto entry = Bound<void (*)(const MethodDefinition*)>(kPluginRegisterMethod)) entry(record);
}

const char* StringGetCString(HostString string) {
  auto entry = Bound<const char* (*)(HostString)>(kStringGetCString);
  return entry ? entry(string) : nullptr;
}

HostString REALBuildString(const char* bytes, int32_t length) {
  auto entry = Bound<HostString (*)(const char*, int32_t)>(kREALBuildString);
  return entry ? entry(bytes, length) : nullptr;
}

void REALUnlockString(HostString string) {
  if (auto entry = Bound<void (*)(HostString)>(kREALUnlockString)) entry(string);
}

HostString REALpathFromFolderItem(HostFolderItem item) {
  auto entry = Bound<HostString (*)(HostFolderItem)>(kREALpathFromFolderItem);
  return entry ? entry(item) : nullptr;
}

HostMemoryBlock newMemoryBlock(int32_t size) {
  auto entry = Bound<HostMemoryBlock (*)(int32_t)>(kNewMemoryBlock);
  return entry ? entry(size) : nullptr;
}

void* memoryBlockGetPtr(HostMemoryBlock block) {
  auto entry = Bound<void* (*)(HostMemoryBlock)>(kMemoryBlockGetPtr);
  return entry ? entry(block) : nullptr;
}

int32_t memoryBlockGetSize(HostMemoryBlock block) {
  auto entry = Bound<int32_t (*)(HostMemoryBlock)>(kMemoryBlockGetSize);
  return entry ? entry(block) : 0;
}

int32_t REALGetStringEncoding(HostString string) {
  auto entry = Bound<int32_t (*)(HostString)>(kREALGetStringEncoding);
  return entry ? entry(string) : 0;
}

void REALSetStringEncoding(HostString string, int32_t encoding) {
  if (auto entry = Bound<void (*)(HostString, int32_t)>(kREALSetStringEncoding)) {
    entry(string, encoding);
  }
}

}  // namespace services
}  // namespace korrin
