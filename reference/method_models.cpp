// The entry point of the method models: finds the row of a declaration, checks the arguments
// against the declared types, runs the model; and the comparisons and the display of values.
#include "reference/method_models.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "reference/model_families.h"

namespace korrin::reference {

namespace {

using models::BitsOf;
using models::ModelRow;

// The text must match a row's declaration exactly, capitals and spaces included. family is a copy
// of a span, but row refers into the table behind it, so the returned pointer outlives the loop.
const ModelRow* FindRow(std::string_view declaration) {
  for (auto family : {models::BitModels(), models::CopyModels(), models::NumericModels(),
                      models::SystemModels()}) {
    for (const ModelRow& row : family) {
      if (row.declaration == declaration) return &row;
    }
  }
  return nullptr;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // Through unsigned char, because std::tolower is undefined for negative values other than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The declared parameter types, lower-cased: "Name(a as T, b as U) as R" gives {"t", "u"}.
std::vector<std::string> ParameterTypes(std::string_view declaration) {
  std::vector<std::string> types;
  const std::size_t open = declaration.find('(');
  const std::size_t close = declaration.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos) return types;
  std::string_view list = declaration.substr(open + 1, close - open - 1);
  // A blank list ends the loop at once, so "Name() as R" has no parameter types.
  while (!Trimmed(list).empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view param = list.substr(0, comma);
    // In "len as integer" the last " as " stands at 3, and skipping its four characters leaves
    // "integer". A parameter without " as " counts whole as its type.
    const std::size_t as = param.rfind(" as ");
    types.push_back(Lower(Trimmed(as == std::string_view::npos ? param : param.substr(as + 4))));
    // Without this exit, npos + 1 would wrap to 0 below, nothing would be removed and the loop
    // would not end.
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return types;
}

// Expects type in lower case, as ParameterTypes gives it. Nil fits strings, memory blocks and
// objects, but no integer, double or boolean.
bool Fits(const ModelValue& v, const std::string& type) {
  const bool nil = std::holds_alternative<ModelNil>(v);
  if (type == "integer") return std::holds_alternative<int32_t>(v);
  if (type == "double") return std::holds_alternative<double>(v);
  if (type == "boolean") return std::holds_alternative<bool>(v);
  if (type == "string") return nil || std::holds_alternative<ModelString>(v);
  if (type == "memoryblock") return nil || std::holds_alternative<ModelBlock>(v);
  // Every other type name, such as picture, stands for an object.
  return nil || std::holds_alternative<ModelHandle>(v);
}

// The top fraction bit of a double, which tells a quiet NaN from a signalling one.
constexpr uint64_t kQuietBit = uint64_t{1} << 51;

std::string Escaped(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u >= 0x20 && u < 0x7F) {
      out += c;
    } else {
      // A backslash, an x, two digits and the terminating 0 take 5 bytes.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    }
  }
  return out;
}

}  // namespace

// Gives nothing when no row has the declaration or when its model declines these arguments; a
// wrong number or type of arguments throws instead. The checks come before the model runs, since
// models such as SetStringEncoding index the arguments without looking at their count.
std::optional<ModelOutcome> ModelGlobalCall(std::string_view declaration,
                                            std::span<const ModelValue> arguments) {
  const ModelRow* row = FindRow(declaration);
  if (row == nullptr) return std::nullopt;
  const std::vector<std::string> types = ParameterTypes(declaration);
  if (types.size() != arguments.size()) {
    throw std::invalid_argument(std::string(declaration) + ": " + std::to_string(types.size()) +
                                " arguments declared, " + std::to_string(arguments.size()) +
                                " given");
  }
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (!Fits(arguments[i], types[i])) {
      throw std::invalid_argument(std::string(declaration) + ": argument " + std::to_string(i + 1) +
                                  " is no " + types[i]);
    }
  }
  std::optional<ModelOutcome> outcome(std::in_place);
  // The model works on this copy, so a change it makes, such as a new string encoding, shows in
  // the outcome while the caller's values stay as they were.
  outcome->arguments.assign(arguments.begin(), arguments.end());
  std::optional<models::Expected> expected = row->model(outcome->arguments);
  if (!expected) return std::nullopt;
  outcome->result.swap(expected->result);
  outcome->match = expected->match;
  return outcome;
}

bool HasModel(std::string_view declaration) { return FindRow(declaration) != nullptr; }

bool SameValue(const ModelValue& a, const ModelValue& b) {
  // Nil and an empty string therefore differ. The std::get below also relies on both holding the
  // same alternative.
  if (a.index() != b.index()) return false;
  // Compared by bits, a NaN equals itself and 0.0 differs from -0.0.
  if (const auto* x = std::get_if<double>(&a)) return BitsOf(*x) == BitsOf(std::get<double>(b));
  return a == b;
}

bool ResultMatches(const ModelOutcome& expected, const ModelValue& actual) {
  const auto* want = std::get_if<double>(&expected.result);
  const auto* got = std::get_if<double>(&actual);
  // The looser NaN matching applies only between two doubles.
  if (want == nullptr || got == nullptr || expected.match == DoubleMatch::Bits) {
    return SameValue(expected.result, actual);
  }
  if (!std::isnan(*got)) return false;
  if (expected.match == DoubleMatch::AnyNaN) return true;
  // Sign and payload must agree, the quiet bit may differ: 0x7FF0000000000001 matches
  // 0x7FF8000000000001.
  return (BitsOf(*want) | kQuietBit) == (BitsOf(*got) | kQuietBit);
}

std::string ShowModelValue(const ModelValue& value) {
  if (std::holds_alternative<ModelNil>(value)) return "nil";
  if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  if (const auto* d = std::get_if<double>(&value)) {
    char text[64];
    // 17 significant digits identify every finite double; the bits also tell NaNs apart. The
    // longest text, 50 characters, fits the buffer.
    std::snprintf(text, sizeof text, "%.17g (bits 0x%016" PRIX64 ")", *d, BitsOf(*d));
    return text;
  }
  std::string shown;
  if (const auto* s = std::get_if<ModelString>(&value)) {
    shown.append("\"").append(Escaped(s->bytes)).append("\" (");
    shown.append(std::to_string(s->bytes.size())).append(" bytes, encoding ");
    return shown.append(std::to_string(s->encoding)).append(")");
  }
  if (const auto* m = std::get_if<ModelBlock>(&value)) {
    shown.append("memoryblock \"").append(Escaped(m->bytes)).append("\" (");
    return shown.append(std::to_string(m->bytes.size())).append(" bytes)");
  }
  return "an object";
}

}  // namespace korrin::reference
