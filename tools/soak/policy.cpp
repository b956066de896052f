#include "policy.h"

#include <cstdint>
#include <variant>

#include "host/text.h"
#include "reference/hex_dump.h"

namespace soak {
namespace {

// A call of Delay whose arguments ask for at most 1 ms may take this long before it counts as
// a wait that should not have happened (scheduling under Wine included).
constexpr double kDelayLimitSeconds = 0.25;
// Dumps and blocks larger than this are not asked for: they only slow the run down.
constexpr std::uint64_t kLargestResult = 4u << 20;
constexpr std::uint64_t kLargestString = 2147483647;

bool IsDelay(const host::Entry& e) { return e.method && e.method->name == "Delay"; }

// A dump longer than the largest string is refused by the plug-in at once and stays in.
bool Acceptable(const host::Host& h, const host::Entry& e, std::span<const host::Value> args) {
  if (!e.method) return true;
  const std::string& method = e.method->name;
  if (method == "Hexstring" && args.size() == 7) {
    std::string texts[7];
    for (std::size_t i : {0u, 3u, 4u, 5u, 6u}) {
      if (const auto* s = std::get_if<host::String>(&args[i])) texts[i] = h.Bytes(*s);
    }
    const korrin::reference::ReferenceHexDumpArgs layout{texts[0],
                                                         std::get<std::int32_t>(args[1]),
                                                         std::get<std::int32_t>(args[2]),
                                                         texts[3],
                                                         texts[4],
                                                         texts[5],
                                                         texts[6]};
    if (layout.input.empty() || layout.hexlen <= 0 || layout.linelen <= 0) return true;
    const std::uint64_t length = korrin::reference::ReferenceHexDumpLength(layout);
    return length <= kLargestResult || length > kLargestString;
  }
  if (method == "CloneMemoryBlock" && args.size() == 2)
    return std::get<std::int32_t>(args[1]) <= static_cast<std::int32_t>(kLargestResult);
  return true;
}

}  // namespace

host::EngineHooks SoakHooks(const host::Host& h, ValueCheck& values) {
  host::EngineHooks hooks;
  hooks.nilReceivers = true;  // the plug-in handles them all the same
  hooks.argument = [](const host::Entry& e, std::size_t index,
                      host::Draw& d) -> std::optional<host::Value> {
    if (IsDelay(e) && host::ToLower(e.method->params[index].second) == "double")
      return host::DoubleValue(host::DrawShortWaitBits(d));
    return std::nullopt;
  };
  hooks.acceptable = [&h](const host::Entry& e, std::span<const host::Value> args) {
    return Acceptable(h, e, args);
  };
  hooks.passing = [&values](const host::Entry& e, std::span<const host::Value> args,
                            const host::Value&) { values.Passing(e, args); };
  hooks.model = [&values](const host::Entry& e, std::span<const host::Value> args,
                          const host::Value&, const host::Value& result,
                          double seconds) -> std::optional<std::string> {
    if (IsDelay(e) && seconds > kDelayLimitSeconds)
      return "Delay took " + std::to_string(seconds) + " s for a wait of at most 1 ms";
    return values.After(e, args, result);
  };
  return hooks;
}

std::string FailureText(const host::CallOutcome& outcome) {
  std::string text;
  for (const host::Finding& f : outcome.findings) {
    if (f.severity != host::Severity::Fault) continue;
    text += (text.empty() ? "" : "\n  ") + f.message;
  }
  return text;
}

}  // namespace soak
