// The registration records, the binary interface with the host; GetInstanceData; and the
// macros that the tables of the families and the top are built with.
//
// Every field is one machine word, so on the 32-bit product the records are exactly the
// host's 12-, 40- and 72-byte layouts of 32-bit words, and on a 64-bit test build word i
// still sits at byte i * word size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/host_types.h"

namespace korrin {

using Word = intptr_t;

struct MethodDefinition {
  const void* function;     // entry point the host calls
  Word unused;              // 0
  const char* declaration;  // "Name(p as T, ...) as R", registered as written
};

struct PropertyDefinition {
  Word unused0;
  const char* name;
  const char* type;  // "Integer" or "Double"
  Word unused3;
  Word getter;  // kHostReadsProperty, or the address of a getter function
  Word unused5;
  Word parameter;  // offset in the instance data when the host reads the value
  Word unused7[3];
};

struct ClassDefinition {
  Word version;
  const char* name;
  Word unused2;
  Word dataSize;
  Word dataOffset;  // written by the host; the plug-in stores 0 and never writes it
  const void* constructor;
  Word unused6;
  const PropertyDefinition* properties;
  Word propertyCount;
  const MethodDefinition* methods;
  Word methodCount;
  Word unused11[7];
};

// The plug-in's data block inside `instance` of the class `record` describes: the instance's
// address plus the data offset word that the host wrote into the record, read at every call.
void* GetInstanceData(HostObject instance, const ClassDefinition& record);

constexpr Word kClassFormatVersion = 5;
// Getter word telling the host to read the value itself from the instance data.
constexpr Word kHostReadsProperty = -1;

static_assert(sizeof(MethodDefinition) == 3 * kWordSize);
static_assert(sizeof(PropertyDefinition) == 10 * kWordSize);
static_assert(sizeof(ClassDefinition) == 18 * kWordSize);
static_assert(offsetof(MethodDefinition, declaration) == 2 * kWordSize);
static_assert(offsetof(PropertyDefinition, getter) == 4 * kWordSize);
static_assert(offsetof(PropertyDefinition, parameter) == 6 * kWordSize);
static_assert(offsetof(ClassDefinition, dataOffset) == 4 * kWordSize);
static_assert(offsetof(ClassDefinition, constructor) == 5 * kWordSize);
static_assert(offsetof(ClassDefinition, properties) == 7 * kWordSize);
static_assert(offsetof(ClassDefinition, methods) == 9 * kWordSize);
static_assert(offsetof(ClassDefinition, methodCount) == 10 * kWordSize);
#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(MethodDefinition) == 12 && sizeof(PropertyDefinition) == 40 &&
              sizeof(ClassDefinition) == 72);
#endif

}  // namespace korrin

// Tables holding function addresses. GCC accepts them under constinit; clang does not
// (a reinterpret_cast is no constant expression to it) but still lays them down statically.
// The no-static-initialiser check of the build covers both compilers.
#if defined(__clang__)
#define KORRIN_CONSTINIT
#else
#define KORRIN_CONSTINIT constinit
#endif

// A registered function's address as a record word. Function addresses are link-time
// constants, so a table built with these is still laid down statically.
#define KORRIN_FUNCTION(function) reinterpret_cast<const void*>(&(function))
#define KORRIN_FUNCTION_WORD(function) reinterpret_cast<::korrin::Word>(&(function))

// A global method as GlobalMethodTable sees it: its function, and the declaration text
// registered for it, k<name>Declaration, which the family file defines right under the
// function. A family header lists its methods with this and nothing else the table needs.
#define KORRIN_GLOBAL_METHOD(result, name, ...) \
  result name(__VA_ARGS__);                     \
  extern const char k##name##Declaration[]
