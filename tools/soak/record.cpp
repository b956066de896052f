/*
 * Writes one line per call so that two runs of a seed can be compared as text. The hooks made by
 * Recording call Drawn before a call and Returned after it; these keep their texts in the Recorder
 * until Write puts them on a line and clears the flags. Values from entries in the machine list
 * are reduced to kind and references.
 */
#include "record.h"

#include <cinttypes>
#include <cstring>
#include <exception>
#include <variant>

#include "host/text.h"

namespace soak {
namespace {

// Entries whose results are recorded without their value. The receiver and arguments of these
// calls are still recorded in full.
constexpr std::string_view kMachineEntries[] = {
    "Delay",
    "SetVolume",
    "GetVolume",
    "ShowCursor",
    "HideCursor",
    "ObscureCursor",
    "SystemFont",
    "GetDoubleClickInterval",
    "ReturnErrPtr",
    "ReturnOutPtr",
    "ReturnInPtr",
    "folderitem.VolumeSizeKB",
    "folderitem.VolumeSize",
    "folderitem.VolumeFreeSizeKB",
    "folderitem.VolumeFreeSize",
    "TimeZone.GmtDeltaTotalseconds",
    "TimeZone.GmtDeltaSeconds",
    "TimeZone.GmtDeltaMinutes",
    "TimeZone.GmtDeltaHours",
};

// Pads with zeros to `digits`; the buffer has room for the 16 digits of a full 64-bit value.
std::string Hex(std::uint64_t v, int digits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*" PRIX64, digits, v);
  return buf;
}

// "Hi" becomes "2:4869". Of more than kWholeBytes bytes only the first are written, followed by a
// hash.
std::string RecordBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = std::to_string(bytes.size()) + ":";
  const std::size_t shown = bytes.size() < kWholeBytes ? bytes.size() : kWholeBytes;
  for (std::size_t i = 0; i < shown; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  if (shown == bytes.size()) return out;
  // Runs over all bytes, not just those left out, and wraps around as unsigned arithmetic does.
  // The cast to unsigned char makes the hash the same whether plain char is signed or not.
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  return host::Concat({out, "..#", Hex(hash, 16)});
}

std::string Refs(const host::Host& h, host::Address a) { return std::to_string(h.RefCount(a)); }

// The letter of each kind of value, in the order of host::Value's alternatives.
constexpr char kLetters[] = "-idbsmfpon";
// Letter indexes kLetters by the variant's index, so a new alternative needs a letter in the same
// place; the count excludes the terminating zero.
static_assert(std::variant_size_v<host::Value> == sizeof kLetters - 1);

char Letter(const host::Value& v) { return kLetters[v.index()]; }

// Index 4 is 's'; from there on the alternatives are handles with reference counts, before it are
// no value and the scalars.
bool IsObject(const host::Value& v) { return v.index() >= 4; }

// Gives 0 for alternatives without an `addr` as well as for nil, so ask IsObject first where the
// two must be told apart.
host::Address AddressOf(const host::Value& v) {
  return std::visit(
      [](const auto& x) -> host::Address {
        if constexpr (requires { x.addr; })
          return x.addr;
        else
          return 0;
      },
      v);
}

// The receiver and the arguments, `name=value` each.
std::string Named(const host::Host& h, const host::Entry& e, std::span<const host::Value> args,
                  const host::Value& receiver) {
  std::string out;
  // Only methods have a receiver to record. A call with neither receiver nor arguments gives "-",
  // so the column is never empty.
  if (e.kind == host::Entry::Method) out = host::Concat({"on=", RecordValue(h, receiver)});
  for (std::size_t i = 0; i < args.size(); ++i) {
    out += host::Concat({out.empty() ? "" : " ", e.method ? e.method->params[i].first : "arg", "=",
                         RecordValue(h, args[i])});
  }
  return out.empty() ? "-" : out;
}

}  // namespace

std::span<const std::string_view> MachineEntries() { return kMachineEntries; }

bool FromTheMachine(const host::Entry& e) {
  for (const std::string_view name : kMachineEntries)
    if (host::EntryMatches(e, name)) return true;
  return false;
}

// Equal texts mean equal values for the comparison, so the form must not depend on addresses:
// handles are written as reference count and content. An Int32 5 gives "i:5", a nil string
// "s:nil".
std::string RecordValue(const host::Host& h, const host::Value& v) {
  const std::string kind(1, Letter(v));
  if (const auto* i = std::get_if<std::int32_t>(&v))
    return host::Concat({"i:", std::to_string(*i)});
  if (const auto* x = std::get_if<double>(&v)) {
    // Writes the bits instead of a decimal text, so no rounding hides a difference.
    std::uint64_t bits;
    std::memcpy(&bits, x, sizeof bits);
    return host::Concat({"d:", Hex(bits, 16)});
  }
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "b:1" : "b:0";
  if (!IsObject(v)) return kind;
  const host::Address a = AddressOf(v);
  if (a == 0) return kind + ":nil";
  const std::string head = host::Concat({kind, ":", Refs(h, a), ":"});
  if (const auto* s = std::get_if<host::String>(&v))
    return host::Concat({head, Hex(static_cast<std::uint32_t>(h.Encoding(*s)), 8), ":",
                         RecordBytes(h.BytesView(*s))});
  if (const auto* m = std::get_if<host::MemoryBlock>(&v))
    return host::Concat({head, std::to_string(h.Size(*m)), ":", RecordBytes(h.BytesView(*m))});
  if (const auto* f = std::get_if<host::FolderItem>(&v)) {
    const std::optional<std::string> path = h.Path(*f);
    return host::Concat({head, path ? RecordBytes(*path) : std::string("-")});
  }
  // The other kinds have no content to write, so the colon at the end of the head is dropped:
  // "p:1:" becomes "p:1".
  return head.substr(0, head.size() - 1);
}

// The seed follows the header text directly; lockstep_compare takes the rest of that line as the
// seed.
Recorder::Recorder(std::FILE* file, std::uint64_t seed) : file_(file) {
  std::fprintf(file_, "%s%" PRIu64 "\n", kRecordHeader, seed);
}

// Builds the text before the call runs, as the call may change its arguments or their reference
// counts.
void Recorder::Drawn(const host::Host& h, const host::Entry& e, std::span<const host::Value> args,
                     const host::Value& receiver) {
  try {
    arguments_ = Named(h, e, args, receiver);
  } catch (const std::exception&) {
    arguments_ = "unreadable";
  }
  drawn_ = true;
}

// Reads the receiver and arguments a second time, so that what the call did to them shows against
// the text from Drawn.
void Recorder::Returned(const host::Host& h, const host::Entry& e,
                        std::span<const host::Value> args, const host::Value& receiver,
                        const host::Value& result) {
  try {
    if (!FromTheMachine(e))
      result_ = RecordValue(h, result);
    else if (IsObject(result))
      result_ = host::Concat({"~", std::string(1, Letter(result)), ":",
                              AddressOf(result) == 0 ? "nil" : Refs(h, AddressOf(result))});
    else
      result_ = host::Concat({"~", std::string(1, Letter(result))});
    after_ = Named(h, e, args, receiver);
  } catch (const std::exception&) {  // a handle the host doesn't know: its fault says more
    result_ = after_ = "unreadable";
  }
  returned_ = true;
}

// Call this once after each call, made or not. A call that was not made has "not-made" for its
// arguments; one that never reached Returned has "-" for its result and after-state.
void Recorder::Write(std::uint64_t call, const host::Entry& e, const host::CallOutcome& outcome) {
  std::string faults;
  for (const host::Finding& f : outcome.findings)
    if (f.severity == host::Severity::Fault)
      faults += host::Concat({faults.empty() ? "" : ",", f.id});
  const bool made = outcome.made && drawn_;
  std::fprintf(file_, "%" PRIu64 "\t%s\t%s\t%s\t%s\t%s\n", call, e.key.c_str(),
               made ? arguments_.c_str() : "not-made", made && returned_ ? result_.c_str() : "-",
               made && returned_ ? after_.c_str() : "-", faults.empty() ? "-" : faults.c_str());
  std::fflush(file_);  // a crash in the next call leaves this one written
  // Without this a later call that is not made or does not return could be written with this
  // call's texts.
  drawn_ = returned_ = false;
}

// Wraps the two hooks and keeps the earlier ones inside the new lambdas. `h` and `recorder` are
// held by reference and must outlive the hooks.
host::EngineHooks Recording(host::EngineHooks hooks, const host::Host& h, Recorder& recorder) {
  hooks.passing = [&h, &recorder, passing = std::move(hooks.passing)](
                      const host::Entry& e, std::span<const host::Value> args,
                      const host::Value& receiver) {
    recorder.Drawn(h, e, args, receiver);
    if (passing) passing(e, args, receiver);
  };
  hooks.model = [&h, &recorder, model = std::move(hooks.model)](
                    const host::Entry& e, std::span<const host::Value> args,
                    const host::Value& receiver, const host::Value& result,
                    double seconds) -> std::optional<std::string> {
    // Recorded before the inner model runs, so the line has the result even when the model reports
    // a failure.
    recorder.Returned(h, e, args, receiver, result);
    if (model) return model(e, args, receiver, result, seconds);
    return std::nullopt;
  };
  return hooks;
}

}  // namespace soak
