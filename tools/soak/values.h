// The soak's value check: every call of a global method that reference/method_models.h models
// is compared with the model, its result and every argument as the call leaves it. The engine
// shows the check each call twice (host/engine.h's hooks): the arguments as they are passed,
// read into plain values for the model, and after the call the result and the arguments again.
// The models are KorrinPlugin's own, so only the soak, which calls KorrinPlugin, uses them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "host/engine.h"
#include "reference/method_models.h"

namespace soak {

// A host value as the models take it: a string's bytes and encoding, a block's bytes, nil, or
// just "some object". A dead handle throws std::logic_error (Host::Bytes).
korrin::reference::ModelValue PlainValue(const host::Host& h, const host::Value& v);

class ValueCheck {
 public:
  explicit ValueCheck(const host::Host& h) : host_(h) {}

  // The arguments of the call about to be made, kept for the model when it has one.
  void Passing(const host::Entry& e, std::span<const host::Value> args);
  // After the call: a mismatch with the model, one line each, or nothing.
  std::optional<std::string> After(const host::Entry& e, std::span<const host::Value> args,
                                   const host::Value& result);

  // "values checked for N global methods (M calls); no model for: A, B"
  std::string Summary(std::span<const host::Entry> targets) const;

 private:
  korrin::reference::ModelValue Plain(const host::Value& v) const { return PlainValue(host_, v); }

  const host::Host& host_;
  const host::Entry* pending_ = nullptr;  // the call Passing saw, until After
  std::vector<korrin::reference::ModelValue> before_;
  std::set<std::string> checked_;  // the declarations of the methods with a call compared
  std::uint64_t calls_ = 0;        // calls compared
};

}  // namespace soak
