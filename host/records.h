// What a plug-in registers, decoded from the raw words of its records (never through the
// plug-in's own structs), and the rules those records must keep.
//
// Record layouts, one word per field:
//   class or extension (kClassWords): version, name, -, instance data size, data offset (the
//     host's), constructor, -, property list, property count, method list, method count, ...
//   property (kPropertyWords): -, name, type, -, getter (-1: the host reads the data), -,
//     the data offset read when the getter word is -1, ...
//   method (kMethodWords): function, -, declaration text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "words.h"

namespace host {

// The interface version whose records this host decodes.
inline constexpr std::int32_t kInterfaceVersion = 5;

inline constexpr std::size_t kClassWords = 18, kPropertyWords = 10, kMethodWords = 3;
// Word indices of a class record.
inline constexpr std::size_t kClassVersionWord = 0, kClassNameWord = 1, kClassDataSizeWord = 3,
                             kClassDataOffsetWord = 4, kClassConstructorWord = 5,
                             kClassPropertiesWord = 7, kClassPropertyCountWord = 8,
                             kClassMethodsWord = 9, kClassMethodCountWord = 10;
// Word indices of a property record.
inline constexpr std::size_t kPropertyNameWord = 1, kPropertyTypeWord = 2, kPropertyGetterWord = 4,
                             kPropertyParameterWord = 6;
// Word indices of a method record.
inline constexpr std::size_t kMethodFunctionWord = 0, kMethodDeclarationWord = 2;

struct DecodedMethod {
  Address record = 0;          // address of the MethodDefinition row
  std::vector<Address> words;  // its 3 words
  Address function = 0;        // word 0
  std::string declaration;     // the text word 2 points to
  // Parsed from the declaration; empty when it does not parse (see `parsed`).
  std::string name;
  std::vector<std::pair<std::string, std::string>> params;  // (name, type lower-cased)
  std::string result;                                       // lower-cased, "" for none
  bool parsed = false;
};

struct DecodedProperty {
  Address record = 0;          // address of the PropertyDefinition row
  std::vector<Address> words;  // its 10 words
  std::string name, type;      // type as registered (not lower-cased)
  std::intptr_t getter = 0;    // word 4: -1, or the getter's address
  std::int32_t parameter = 0;  // word 6: offset in the instance data when getter is -1
};

struct DecodedClass {
  Address record = 0;
  bool extension = false;      // registered through PluginRegisterClassExtension
  std::vector<Address> words;  // the 18 words as registered (word 4 before this host wrote it)
  std::int32_t version = 0;
  std::string name;
  std::int32_t dataSize = 0;
  Address constructor = 0;
  std::vector<DecodedProperty> properties;
  std::vector<DecodedMethod> methods;
  std::int32_t dataOffset = 0;  // the value this host wrote into word 4 (extensions: as found)
};

using FaultSink = std::function<void(std::string)>;

// Everything registered so far, in order.
struct Registry {
  std::vector<std::int32_t> versions;  // every interface version announced, in order
  std::vector<DecodedClass> classes;   // classes and extensions
  std::vector<DecodedMethod> methods;

  // Decodes a record the plug-in registered; faults of the record go to `fault`. A class gets
  // `dataOffset` written into its data offset word.
  void AddClass(Address record, bool extension, std::int32_t dataOffset, const FaultSink& fault);
  void AddMethod(Address record, const FaultSink& fault);
  void WriteDataOffset(Address record, std::int32_t offset);

  // A lower-cased type name a declaration may use: the host's own, or a class registered so far.
  bool IsTypeName(const std::string& lowered) const;
  const DecodedClass* FindClass(std::string_view name) const;  // the last of that name
  bool IsPluginClass(std::string_view name) const;             // a class, not an extension

  // Records changed since registration, each named once over the registry's life.
  std::vector<std::string> ChangedRecords();
  // The fault of class `c`'s data offset word when it no longer reads what the host wrote,
  // named once over the registry's life like the records above. A word the host could not
  // write was a fault of its registration, and a record no longer readable one of the records:
  // neither is named here.
  std::optional<std::string> DataOffsetChanged(const DecodedClass& c);

 private:
  DecodedMethod DecodeMethod(Address row, const std::string& where, const FaultSink& fault) const;
  bool FirstReport(Address what);  // false for a record (or word) named before
  // DataOffsetChanged for a record readable now, whose data offset word is writable and reads
  // `offset`.
  std::optional<std::string> DataOffsetReads(const DecodedClass& c, std::int32_t offset);
  std::vector<Address> reported_;
};

// The bytes a property read from the instance data takes (0 for a type the host can't read),
// and whether they lie inside the class's instance data.
std::size_t PropertyWidth(const Registry& registry, const DecodedProperty& p);
bool PropertyInsideData(const DecodedProperty& p, std::size_t width, std::int32_t dataSize);

// Every rule the registration as a whole breaks, beyond what decoding found: the version
// announcement, record format versions, classes twice, extensions with data or a constructor,
// property names twice, property bytes outside the instance data, and overloads the host
// can't tell apart. Messages name records the way korrin-host lists them.
std::vector<std::string> Validate(const Registry& registry);

// Every interface version announced, in order: "4, then 5".
std::string AnnouncedVersions(const Registry& registry);

}  // namespace host
