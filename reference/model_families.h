// The families of method models behind ModelGlobalCall (method_models.h): each family's rows,
// a declaration and its model. A model reads the arguments (already checked against the
// declared types) and may change them to the state the call leaves them in.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "reference/method_models.h"

namespace korrin::reference::models {

struct Expected {
  ModelValue result;
  DoubleMatch match = DoubleMatch::Bits;
};

using Model = std::optional<Expected> (*)(std::vector<ModelValue>& arguments);

struct ModelRow {
  std::string_view declaration;
  Model model;
};

std::span<const ModelRow> BitModels();
std::span<const ModelRow> CopyModels();     // strings, memory blocks and the hex dump
std::span<const ModelRow> NumericModels();  // the numeric methods' fixed results
std::span<const ModelRow> SystemModels();   // the system methods that do nothing

// A double's bit pattern, and the double of a pattern.
inline uint64_t BitsOf(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}
inline double FromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Arguments read by a model, by position; the kinds are checked before the model runs.
inline int32_t IntegerAt(const std::vector<ModelValue>& a, std::size_t i) {
  return std::get<int32_t>(a[i]);
}
inline double DoubleAt(const std::vector<ModelValue>& a, std::size_t i) {
  return std::get<double>(a[i]);
}
// Nothing for nil.
inline const ModelString* StringAt(const std::vector<ModelValue>& a, std::size_t i) {
  return std::get_if<ModelString>(&a[i]);
}
inline const ModelBlock* BlockAt(const std::vector<ModelValue>& a, std::size_t i) {
  return std::get_if<ModelBlock>(&a[i]);
}

}  // namespace korrin::reference::models
