// Strings and memory blocks: copies between the two, independent clones, and the encoding
// code the host keeps with each string.
#pragma once

#include <cstdint>

#include "core/host_types.h"

namespace korrin {

HostMemoryBlock StringToMemoryBlock(HostString s);
HostString MemoryBlockToString(HostMemoryBlock s);
// The first `len` bytes of the block, cut to its size.
HostString MemoryBlockToStringWithLength(HostMemoryBlock s, int32_t len);
HostString CloneString(HostString s);
HostMemoryBlock CloneMemoryBlock(HostMemoryBlock s);
// A block of `len` bytes: the source's first bytes, zeros past the source's end.
HostMemoryBlock CloneMemoryBlockWithLength(HostMemoryBlock s, int32_t len);
int32_t GetStringEncoding(HostString s);
void SetStringEncoding(HostString s, int32_t encoding);

extern const char StringToMemoryBlockDeclaration[];
extern const char MemoryBlockToStringDeclaration[];
extern const char MemoryBlockToStringWithLengthDeclaration[];
extern const char CloneStringDeclaration[];
extern const char CloneMemoryBlockDeclaration[];
extern const char CloneMemoryBlockWithLengthDeclaration[];
extern const char GetStringEncodingDeclaration[];
extern const char SetStringEncodingDeclaration[];

}  // namespace korrin
