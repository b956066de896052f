#include "values.h"

#include <algorithm>
#include <stdexcept>
#include <variant>

namespace soak {
namespace {

using korrin::reference::ModelValue;

// Values are shown in full up to this many characters, then cut (a dump can be megabytes).
constexpr std::size_t kShownAtMost = 240;

std::string Shown(const ModelValue& v) {
  std::string text = korrin::reference::ShowModelValue(v);
  if (text.size() > kShownAtMost) text = text.substr(0, kShownAtMost) + "... (cut)";
  return text;
}

// The bytes of a string or block value, or null for any other.
const std::string* BytesOf(const ModelValue& v) {
  if (const auto* s = std::get_if<korrin::reference::ModelString>(&v)) return &s->bytes;
  if (const auto* m = std::get_if<korrin::reference::ModelBlock>(&v)) return &m->bytes;
  return nullptr;
}

// "got X, the model expects Y", with the first byte that differs where both have bytes.
std::string BothValues(const ModelValue& got, const ModelValue& want) {
  std::string text = "got " + Shown(got) + ", the model expects " + Shown(want);
  const std::string *a = BytesOf(got), *b = BytesOf(want);
  if (a != nullptr && b != nullptr && *a != *b) {
    const auto differ = std::mismatch(a->begin(), a->end(), b->begin(), b->end());
    text += "; first difference at byte " + std::to_string(differ.first - a->begin());
  }
  return text;
}

}  // namespace

ModelValue PlainValue(const host::Host& h, const host::Value& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* b = std::get_if<bool>(&v)) return *b;
  if (const auto* s = std::get_if<host::String>(&v)) {
    if (s->addr == 0) return korrin::reference::ModelNil{};
    return korrin::reference::ModelString{std::string(h.BytesView(*s)), h.Encoding(*s)};
  }
  if (const auto* m = std::get_if<host::MemoryBlock>(&v)) {
    if (m->addr == 0) return korrin::reference::ModelNil{};
    return korrin::reference::ModelBlock{std::string(h.BytesView(*m))};
  }
  const host::Address address = std::visit(
      [](const auto& x) -> host::Address {
        if constexpr (requires { x.addr; }) {
          return x.addr;
        } else {
          return 0;
        }
      },
      v);
  if (address == 0) return korrin::reference::ModelNil{};
  return korrin::reference::ModelHandle{};
}

void ValueCheck::Passing(const host::Entry& e, std::span<const host::Value> args) {
  pending_ = nullptr;
  if (e.kind != host::Entry::Global || !korrin::reference::HasModel(e.method->declaration)) return;
  before_.clear();
  for (const host::Value& v : args) before_.push_back(Plain(v));
  pending_ = &e;
}

std::optional<std::string> ValueCheck::After(const host::Entry& e,
                                             std::span<const host::Value> args,
                                             const host::Value& result) {
  if (pending_ != &e) return std::nullopt;
  pending_ = nullptr;
  // A call the host refused has no result to compare (the refusal is a finding of its own).
  if (!e.method->result.empty() && std::holds_alternative<std::monostate>(result))
    return std::nullopt;
  const std::optional<korrin::reference::ModelOutcome> expected =
      korrin::reference::ModelGlobalCall(e.method->declaration, before_);
  if (!expected) return std::nullopt;  // this call lies outside the model
  ++calls_;
  checked_.insert(e.method->declaration);
  std::string wrong;
  auto add = [&](const std::string& line) { wrong += (wrong.empty() ? "" : "\n  ") + line; };
  ModelValue got;
  std::vector<ModelValue> afterwards;
  try {
    got = Plain(result);
    for (const host::Value& v : args) afterwards.push_back(Plain(v));
  } catch (const std::logic_error&) {
    return std::nullopt;  // an object the call killed: the host's accounting names it
  }
  if (!korrin::reference::ResultMatches(*expected, got))
    add(e.method->name + ": the result: " + BothValues(got, expected->result));
  for (std::size_t i = 0; i < afterwards.size() && i < expected->arguments.size(); ++i) {
    if (!korrin::reference::SameValue(afterwards[i], expected->arguments[i]))
      add(e.method->name + ": argument " + e.method->params[i].first +
          " after the call: " + BothValues(afterwards[i], expected->arguments[i]));
  }
  if (wrong.empty()) return std::nullopt;
  return wrong;
}

std::string ValueCheck::Summary(std::span<const host::Entry> targets) const {
  std::set<std::string> unmodelled, uncalled;
  for (const host::Entry& e : targets) {
    if (e.kind != host::Entry::Global) continue;
    if (!korrin::reference::HasModel(e.method->declaration))
      unmodelled.insert(e.name);
    else if (!checked_.contains(e.method->declaration))
      uncalled.insert(e.key);
  }
  auto list = [](const std::set<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text.empty() ? std::string("none") : text;
  };
  std::string text = "values checked for " + std::to_string(checked_.size()) + " global methods (" +
                     std::to_string(calls_) + " calls); no model for: " + list(unmodelled);
  if (!uncalled.empty()) text += "; modelled, but no call checked: " + list(uncalled);
  return text;
}

}  // namespace soak
