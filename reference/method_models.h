// Models of the global methods, each written from the method's documented contract (the method
// reference, docs/methods.md), for a caller that has already made a call to check its result
// against: a test, the soak, korrin-host. One entry point, ModelGlobalCall, takes a method by
// its declaration and its arguments as plain values and answers the expected result and the
// expected state of every argument after the call, or nothing where no model covers the call.
//
// What is modelled: the bit operations; the hex dump (through ReferenceHexDump); the copying,
// string and memory block methods; the numeric methods where their contract fixes the result
// (IsNAN, IsFinite, Fac, ExtendedStrToDouble, DoubleToExtendedStr in full; for the six
// hyperbolic functions only NaN, the infinities, the zeros, the domain bounds and the ranges
// where the result is fixed); the system methods that do nothing or always answer nil. Not
// modelled: results that come from the machine (Delay, the volume, the cursor, the font, the
// double-click time, the procedure addresses), a lock count of anything but nil, the encoding
// read or set on a nil string (the host's answer), and layouts too large to model cheaply.
//
// The models apply the plug-in's own rule for strings: no string result is empty, an empty one
// is nil. A block of 0 bytes is modelled as the block a host makes for 0 bytes (the stand-in
// host makes one).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korrin::reference {

// Nil (a string, block, folder item or picture), and also the result of a method that has none.
struct ModelNil {
  bool operator==(const ModelNil&) const = default;
};
// A host string: its bytes, zeros included, and its encoding code.
struct ModelString {
  std::string bytes;
  int32_t encoding = 0;
  bool operator==(const ModelString&) const = default;
};
// A host memory block: its bytes.
struct ModelBlock {
  std::string bytes;
  bool operator==(const ModelBlock&) const = default;
};
// Some other host object that is not nil (a folder item, picture or object): no model reads it.
struct ModelHandle {
  bool operator==(const ModelHandle&) const = default;
};

using ModelValue =
    std::variant<ModelNil, int32_t, double, bool, ModelString, ModelBlock, ModelHandle>;

// How a double result is compared with the model's.
enum class DoubleMatch {
  Bits,     // the same bit pattern
  AnyNaN,   // any NaN (the contract says NaN, not which)
  SameNaN,  // the model's NaN, of the same sign and payload, quiet or not
};

struct ModelOutcome {
  ModelValue result;                  // ModelNil for nil, or for a method without a result
  std::vector<ModelValue> arguments;  // every argument as the call leaves it
  DoubleMatch match = DoubleMatch::Bits;
};

// The expected outcome of the global method registered as `declaration` (character for
// character as registered) called with `arguments`; nothing when no model covers this call or
// the method. An argument of the wrong kind for its declared type throws std::invalid_argument:
// int32_t for integer, double, bool, ModelString or ModelNil for string, ModelBlock or ModelNil
// for memoryblock, ModelHandle or ModelNil for folderitem, picture and object.
std::optional<ModelOutcome> ModelGlobalCall(std::string_view declaration,
                                            std::span<const ModelValue> arguments);

// Whether any call of the method registered as `declaration` has a model.
bool HasModel(std::string_view declaration);

// Whether `actual` is the result `expected` gives, by its match rule; and the same for values
// compared exactly (double bit patterns, bytes and encodings).
bool ResultMatches(const ModelOutcome& expected, const ModelValue& actual);
bool SameValue(const ModelValue& a, const ModelValue& b);

// A value as a person reads it: nil, 42, a double with its bits, "bytes" with the encoding.
std::string ShowModelValue(const ModelValue& value);

}  // namespace korrin::reference
