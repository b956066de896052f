#include "core/records.h"

namespace korrin {

void* GetInstanceData(HostObject instance, const ClassDefinition& record) {
  const volatile Word& offset = record.dataOffset;  // the host may change it at any time
  return reinterpret_cast<char*>(instance) + offset;
}

}  // namespace korrin
