/*
 * Lists what a plug-in registered as entries and calls them with edge values first and random
 * values after. A call goes through Call: MakeArguments builds receiver and arguments with Make,
 * hooks may refuse or watch them, Invoke runs the plug-in under the watchdog, and then timing,
 * model and the host's accounting yield findings. current_ describes the step under way, made_ the
 * objects of this call, and draw_ is the generator. Call number 0 of an entry reseeds draw_, so an
 * entry's calls repeat if they are made in order from 0.
 */
#include "engine.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <variant>

#include "declared_types.h"
#include "text.h"
#include "watchdog.h"

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Bytes of a text shown in a report.
constexpr std::size_t kShownBytes = 24;

// --- the edge values of each type, tried first, in this order ---

constexpr std::int32_t kIntegerEdges[] = {0,  1,   -1,  2,     31,        32,
                                          33, -32, 255, 65536, INT32_MAX, INT32_MIN,
                                          -2, 8,   -33, 16,    0x7FFF,    0x10000000};

// Works at compile time and keeps the exact bits, the sign of -0.0 among them.
constexpr std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// As bits (draw.h says why).
constexpr std::uint64_t kDoubleEdges[] = {
    Bits(0.0),
    Bits(-0.0),
    Bits(1.0),
    Bits(-1.0),
    Bits(std::numeric_limits<double>::denorm_min()),
    Bits(-std::numeric_limits<double>::denorm_min()),
    0x000FFFFFFFFFFFFF,  // the largest subnormal
    Bits(std::numeric_limits<double>::min()),
    Bits(std::numeric_limits<double>::max()),
    Bits(std::numeric_limits<double>::lowest()),
    Bits(std::numeric_limits<double>::infinity()),
    Bits(-std::numeric_limits<double>::infinity()),
    0x7FF8000000000000,  // quiet NaN
    0xFFF8000000000123,  // negative quiet NaN with a payload
    0x7FF0000000000001,  // signalling NaN
    0x7FF4000000ABCDEF,  // signalling NaN with a payload
    Bits(0.5),
    Bits(2147483648.0),
};

constexpr bool kBooleanEdges[] = {false, true};

// Texts: nil (empty optional), empty, one byte, with NULs, non-ASCII (UTF-8), 64 KiB.
constexpr std::size_t kLongText = 64 * 1024;
// As in the other lists of object types, nil comes first: Make skips index 0 to keep a receiver
// from being nil.
constexpr const char* kTextEdges[] = {
    nullptr, "", "A", "a\0b\0", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", "long"};
// Goes with the texts above by index, since NULs inside a text rule out strlen: "a\0b\0" has 4
// bytes, the UTF-8 text 2 + 3 + 4 = 9. The entry "long" is just a marker; EdgeValue sees the size
// kLongText and builds the text itself.
constexpr std::size_t kTextEdgeSizes[] = {0, 0, 1, 4, 9, kLongText};

// Memory blocks: nil, 0 bytes, small, large.
constexpr std::size_t kBlockEdgeSizes[] = {0, 0, 3, 17, 1 << 20};

// Folder items: nil, without a path, with a path, non-ASCII, one that isn't there. Windows
// paths on every platform, so that a seed makes the same calls everywhere (the fake platform
// reads no file).
constexpr const char* kPathEdges[] = {nullptr,
                                      "",
                                      "C:\\",
                                      "C:\\windows",
                                      "C:\\\xC3\x9C\x62\x65r \xE6\x96\x87\xE4\xBB\xB6.txt",
                                      "C:\\does\\not\\exist"};

// Objects of every kind: nil, a plain object, a string, a memory block, a folder item, a
// picture, an instance of the plug-in's class.
constexpr std::size_t kObjectEdges = 7;

template <class T, std::size_t N>
std::size_t Count(const T (&)[N]) {
  return N;
}

// Must agree with EdgeValue, which is indexed with anything below this count. A type with objects
// needs at least 2, because Make divides by the count less one for a receiver. Expects a
// lower-cased type.
std::size_t EdgeCount(const std::string& type) {
  if (type == "integer") return Count(kIntegerEdges);
  if (type == "double") return Count(kDoubleEdges);
  if (type == "boolean") return Count(kBooleanEdges);
  if (type == "string") return Count(kTextEdges);
  if (type == "memoryblock") return Count(kBlockEdgeSizes);
  if (type == "folderitem") return Count(kPathEdges);
  if (type == "object") return kObjectEdges;
  return 2;  // picture, a class of the plug-in: nil and a new one
}

Value Nil(const std::string& type) {
  if (type == "string") return String{};
  if (type == "memoryblock") return MemoryBlock{};
  if (type == "folderitem") return FolderItem{};
  if (type == "picture") return Picture{};
  if (type == "object") return Object{};
  return Instance{};
}

// An instance answers "object" like a plain object, since the value alone does not tell its class.
// RandomValue therefore reuses no instance for a parameter of a class type.
std::string KindOf(const Value& v) {
  if (std::holds_alternative<String>(v)) return "string";
  if (std::holds_alternative<MemoryBlock>(v)) return "memoryblock";
  if (std::holds_alternative<FolderItem>(v)) return "folderitem";
  if (std::holds_alternative<Picture>(v)) return "picture";
  return "object";
}

// The size given is that of the whole text, even where the quoted part is limited.
std::string Shown(std::string_view bytes) {
  return Quoted(bytes, kShownBytes) + " (" + Plural(bytes.size(), "byte", "bytes") + ")";
}

// The lower-cased type an argument of `type` is made as: a class of the plug-in keeps its name.
std::string TypeOf(const std::string& declared) { return ToLower(declared); }

// The type a receiver of methods of class or extension `c` is made as.
std::string ReceiverType(const Host& h, const DecodedClass& c) {
  // A class's methods run on an instance of it. For an extension the name is that of the extended
  // type: one of the host's object types or a class of the plug-in is made as such, and anything
  // else becomes a plain object.
  const std::string type = ToLower(c.name);
  if (!c.extension) return type;
  const DeclaredType* own = FindDeclaredType(type);
  if (own && own->kind != ObjectKind::None) return type;
  // The name may lead back to the extension itself, which can't be constructed; hence the test
  // that follows.
  const DecodedClass* cls = h.FindClass(type);
  if (cls && !cls->extension) return type;
  return std::string(kObjectType.name);
}

// Returns the reason as text; empty means the method can be called. The parse comes first, because
// the types tested further down come from the declaration.
std::string UncallableMethod(const Host& h, const DecodedMethod& m) {
  if (!m.parsed) return "its declaration does not parse";
  if (m.function == 0) return "it has no function";
  for (const auto& param : m.params)
    if (!FindDeclaredType(ToLower(param.second)) && !h.FindClass(param.second))
      return "the type " + param.second + " is unknown";
  if (!m.result.empty() && !FindDeclaredType(ToLower(m.result)) && !h.FindClass(m.result))
    return "the type " + m.result + " is unknown";
  return {};
}

std::string UncallableProperty(const DecodedProperty& p) {
  if (p.name.empty()) return "it has no name";
  // Looks in the host's own types alone, so a property typed as a class of the plug-in is reported
  // as unknown too.
  const DeclaredType* t = FindDeclaredType(ToLower(p.type));
  if (!t) return "its type is unknown";
  // A getter of -1 passes: such a property is read from the instance data.
  if (p.getter == 0) return "it has no getter";
  if (t->kind == ObjectKind::Instance) return "its type is a class";
  return {};
}

}  // namespace

// Adds what EntriesAsRegistered leaves open: a name for methods without one, and a key for each
// entry. The key seeds the entry's random values, so changing how it is built changes the calls
// that a seed makes.
std::vector<Entry> Entries(const Host& h) {
  std::vector<Entry> all = EntriesAsRegistered(h);
  // A method whose declaration doesn't parse has no name: it is named by its place.
  std::size_t place = 0;
  // Null stands for the global methods, which come first in the list, so the count starts right
  // for them.
  const DecodedClass* owner = nullptr;
  for (Entry& e : all) {
    if (!e.method) continue;
    // Counts the methods of one owner from 0, parsed or not, and relies on their standing
    // together. The second method of class Foo, if nameless, becomes "Foo.(method 1)".
    if (e.owner != owner) owner = e.owner, place = 0;
    if (e.method->name.empty())
      e.name =
          (owner ? owner->name + "." : std::string()) + "(method " + std::to_string(place) + ")";
    ++place;
  }
  // An overloaded name is told apart by its parameter types: Twice(integer), Twice(string).
  for (Entry& e : all) {
    if (!e.method) continue;
    // The entry counts itself, so 1 means the name is its own.
    std::size_t same = 0;
    for (const Entry& other : all) same += EqualsIgnoringCase(other.name, e.name);
    if (same < 2) continue;
    std::string types;
    for (const auto& param : e.method->params) types += (types.empty() ? "" : ", ") + param.second;
    // For example "Twice(integer, string)". Properties and constructors keep the bare name even if
    // a method shares it.
    e.key = e.name + "(" + types + ")";
  }
  for (Entry& e : all)
    if (e.key.empty()) e.key = e.name;
  return all;
}

// Global methods first, then class by class the methods, the constructor and the properties;
// Entries counts on that order. The entries point at the host's records, so they are valid only as
// long as the host keeps those in place.
std::vector<Entry> EntriesAsRegistered(const Host& h) {
  std::vector<Entry> all;
  for (const DecodedMethod& m : h.GlobalMethods())
    all.push_back({Entry::Global,
                   &m,
                   nullptr,
                   nullptr,
                   m.name,
                   Escaped(m.declaration),
                   UncallableMethod(h, m),
                   {}});
  for (const DecodedClass& c : h.Classes()) {
    for (const DecodedMethod& m : c.methods)
      all.push_back({Entry::Method,
                     &m,
                     &c,
                     nullptr,
                     c.name + "." + m.name,
                     c.name + "." + Escaped(m.declaration),
                     UncallableMethod(h, m),
                     {}});
    // Extensions have neither instances nor data of their own, and a class without a name can't be
    // asked for; their methods are still listed above.
    if (c.extension || c.name.empty()) continue;
    all.push_back({Entry::Constructor,
                   nullptr,
                   &c,
                   nullptr,
                   c.name + ".Constructor",
                   "New " + c.name,
                   {},
                   {}});
    for (const DecodedProperty& p : c.properties)
      all.push_back({Entry::Property,
                     nullptr,
                     &c,
                     &p,
                     c.name + "." + p.name,
                     c.name + "." + Escaped(p.name) + " as " + Escaped(p.type),
                     UncallableProperty(p),
                     {}});
  }
  return all;
}

// Ignores case. "Twice" finds the global Twice and also Foo.Twice, whereas "Foo.Twice" finds only
// that class's. "Constructor" finds the constructors of the classes.
bool EntryMatches(const Entry& e, std::string_view pattern) {
  if (EqualsIgnoringCase(e.name, pattern) || EqualsIgnoringCase(e.key, pattern)) return true;
  const std::size_t dot = e.name.find('.');
  return dot != std::string::npos && pattern.find('.') == std::string_view::npos &&
         EqualsIgnoringCase(std::string_view(e.name).substr(dot + 1), pattern);
}

Engine::Engine(Host& h, std::uint64_t seed, EngineHooks hooks)
    : host_(h), seed_(seed), hooks_(std::move(hooks)), draw_(seed) {
  // No break: the last named class that is no extension is kept. Its instances serve where a
  // parameter takes any object.
  for (const DecodedClass& c : h.Classes())
    if (!c.extension && !c.name.empty()) instanceClass_ = c.name;
}

// The pointer is kept, not owned, and may be null; then calls are neither limited nor judged slow.
// The full limit is stored here, and Call takes half of it.
void Engine::SetWatchdog(Watchdog* watchdog, double limitSeconds) {
  watchdog_ = watchdog;
  slowSeconds_ = limitSeconds;
}

// As many rows as the longest list among receiver and parameters, so that the shorter lists go
// round. A method on a class with (integer, string) gets max(2, 18, 6) = 18 rows; a constructor or
// a property gets 1.
std::size_t Engine::EdgeCalls(const Entry& e) const {
  std::size_t most = 1;
  if (e.kind == Entry::Method) most = std::max(most, EdgeCount(ReceiverType(host_, *e.owner)));
  if (e.method)
    for (const auto& param : e.method->params)
      most = std::max(most, EdgeCount(TypeOf(param.second)));
  return most;
}

// Each entry draws from a seed of its own, so that the calls of one entry don't depend on which
// entries ran before it.
void Engine::SeedFor(const Entry& e) {
  // Mixes the key into the seed byte by byte, wrapping at 64 bits. The cast keeps the result the
  // same whether char is signed or not.
  std::uint64_t key = seed_;
  for (const char c : e.key) key = (key ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  draw_ = Draw(key);
}

// Number 0 must come first and the rest in order, because later calls go on from the generator
// state the earlier ones left. With 18 edge rows, calls 0 to 17 use edge values and call 18 is the
// first random one.
CallOutcome Engine::CallNth(const Entry& e, std::size_t n) {
  if (n == 0) SeedFor(e);
  if (n < EdgeCalls(e)) return Call(e, n);
  return Call(e, std::nullopt);
}

// Builds the values for call n without making the call. Number 0 reseeds here as well, and numbers
// must be taken in order.
void Engine::DrawNth(const Entry& e, std::size_t n, Value& receiver, std::vector<Value>& args) {
  if (n == 0) SeedFor(e);
  made_.clear();
  MakeArguments(e, n < EdgeCalls(e) ? std::optional<std::size_t>(n) : std::nullopt, receiver, args);
}

CallOutcome Engine::CallRandom(const Entry& e) { return Call(e, std::nullopt); }

// Without an edge row the values are random. The outcome's made stays false if no acceptable
// arguments were found; an exception on the way becomes a finding and never leaves this method.
CallOutcome Engine::Call(const Entry& e, std::optional<std::size_t> edgeRow) {
  CallOutcome out;
  current_.entry = &e;
  current_.arguments.clear();
  // Reuse is meant within one call, so objects of the call before must not be handed out again.
  made_.clear();
  Value receiver, result;
  std::vector<Value> args;
  try {
    MakeArguments(e, edgeRow, receiver, args);
    if (e.kind == Entry::Global || e.kind == Entry::Method) {
      // Without the hook any arguments will do, and the loop below, which calls the hook
      // unchecked, is not entered.
      bool acceptable = !hooks_.acceptable || hooks_.acceptable(e, args);
      // Random rows get up to 20 new tries. An edge row gets none: its values are fixed by the row
      // and would mostly come out the same.
      for (int attempt = 0; !acceptable && !edgeRow && attempt < 20; ++attempt) {
        made_.clear();
        MakeArguments(e, edgeRow, receiver, args);
        acceptable = hooks_.acceptable(e, args);
      }
      if (!acceptable) {
        // Settled here, or the unused objects and their log would be charged to the next call.
        host_.CheckAccounting();  // the objects drawn for nothing
        host_.ClearLog();
        return out;
      }
      // Written down before the call, so that the arguments are on record even if the call never
      // returns.
      if (e.kind == Entry::Method) Note("on", receiver);
      for (std::size_t i = 0; i < args.size(); ++i) Note(e.method->params[i].first, args[i]);
    }
    out.made = true;
    if (hooks_.passing) hooks_.passing(e, args, receiver);
    if (hooks_.beforeCall) hooks_.beforeCall();
    result = Invoke(e, receiver, args);
  } catch (const std::exception& ex) {
    // The exception skipped the Disarm in Invoke; a watchdog left armed would go on timing after
    // the call is over.
    if (watchdog_) watchdog_->Disarm();
    // Also set when making the arguments failed, so the model is still asked, with a result that
    // was never assigned.
    out.made = true;
    out.findings.push_back(
        {kCallRefused, Severity::Fault, std::string("the host refused the call: ") + ex.what()});
  }
  // Invoke restarts the clock right before the call, so the time to make the arguments doesn't
  // count.
  out.seconds = std::chrono::duration<double>(Clock::now() - current_.start).count();
  // With a limit of 2 s a call of 1.2 s gets the note "1200 ms of the limit of 2000 ms".
  if (watchdog_ && out.seconds > slowSeconds_ * 0.5) {
    char took[64];
    std::snprintf(took, sizeof took, "%.0f ms of the limit of %.0f ms", out.seconds * 1000,
                  slowSeconds_ * 1000);
    out.findings.push_back({kCallSlow, Severity::Note, "the call took " + std::string(took)});
  }
  // The model judges the values before the accounting below closes the call.
  if (hooks_.model && out.made)
    if (std::optional<std::string> wrong = hooks_.model(e, args, receiver, result, out.seconds))
      out.findings.push_back({kResultModel, Severity::Fault, *wrong});
  std::vector<std::string> faults;
  try {
    faults = host_.CheckAccounting();
  } catch (const std::exception& ex) {
    // Goes through CheckOf like the other faults, and ends at host.other unless its words happen
    // to fit a row.
    faults.push_back(std::string("the accounting check failed: ") + ex.what());
  }
  host_.ClearLog();
  for (std::string& f : faults) {
    // The sentence is classified before it is moved into the finding. The reference points into
    // the static table, so the ID outlives this loop.
    const Check& c = CheckOf(f);
    out.findings.push_back({c.id, c.severity, std::move(f)});
  }
  return out;
}

void Engine::MakeArguments(const Entry& e, std::optional<std::size_t> edgeRow, Value& receiver,
                           std::vector<Value>& args) {
  // Says what was being made, so that trouble at this stage isn't put down to the call itself;
  // Invoke sets a new phase when it gets there.
  current_.phase = e.kind == Entry::Constructor ? "constructing a " + e.owner->name
                   : e.kind == Entry::Property  ? "making an instance of " + e.owner->name
                                                : "making the receiver and arguments of " + e.name;
  current_.logStart = host_.Log().size();
  current_.start = Clock::now();
  args.clear();
  receiver = Value{};
  if (e.kind == Entry::Method)
    receiver = Make(ReceiverType(host_, *e.owner), edgeRow, e, static_cast<std::size_t>(-1));
  // In order from the left, since a later parameter may reuse an object made for the receiver or
  // an earlier one.
  if (e.method)
    for (std::size_t i = 0; i < e.method->params.size(); ++i)
      args.push_back(Make(TypeOf(e.method->params[i].second), edgeRow, e, i));
}

// The index of the receiver is the largest size_t, standing for -1. For a receiver edge rows skip
// nil: a string has 6 edge values, so row 0 takes edge 1, row 4 takes edge 5 and row 5 takes edge
// 1 again.
Value Engine::Make(const std::string& type, std::optional<std::size_t> edge, const Entry& e,
                   std::size_t index) {
  // The hook is asked for parameters, not for the receiver. What it gives is passed as it is: not
  // wrapped as an object, and not remembered for reuse.
  if (hooks_.argument && index != static_cast<std::size_t>(-1))
    if (std::optional<Value> own = hooks_.argument(e, index, draw_)) return *own;
  // The n-th call gives parameter i the type's edge value n + i (round the list), so that the
  // parameters of one call don't all get the same kind of value.
  const bool receiver = index == static_cast<std::size_t>(-1);
  // The host never calls a method on nil (BASIC stops at a nil receiver): a receiver's edge
  // values are those after nil, the first of every object type's list.
  if (receiver && edge) return EdgeValue(type, 1 + *edge % (EdgeCount(type) - 1));
  // Draws again until the receiver isn't nil. Nil is the rare case in RandomValue, so this takes
  // few rounds.
  if (receiver && !hooks_.nilReceivers) {
    for (;;) {
      Value v = RandomValue(type);
      const bool nil = std::visit(
          [](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
              return true;
            } else if constexpr (detail::kIsHandle<T>) {
              // A handle is nil when its address is 0; numbers and booleans never are.
              return x.addr == 0;
            } else {
              return false;
            }
          },
          v);
      if (!nil) return v;
    }
  }
  // Row 0 of (integer, string) takes integer edge 1 and string edge 2, which are 1 and "A"; in row
  // 17 the integer comes round to (17 + 0 + 1) % 18 = 0. Over its rows a parameter meets each
  // value of its list.
  Value v = edge ? EdgeValue(type, (*edge + index + 1) % EdgeCount(type)) : RandomValue(type);
  // An object parameter takes an object of any kind, passed as an object.
  if (type != "object" || receiver) return v;
  // Rewraps a handle as Object with the same address; other values pass unchanged. made_ keeps the
  // original kind, so a string passed as an object can still be reused for a string parameter.
  return std::visit(
      [](const auto& x) -> Value {
        using T = std::decay_t<decltype(x)>;
        if constexpr (!std::is_same_v<T, std::monostate>) {
          if constexpr (detail::kIsHandle<T>) return Object{x.addr};
        }
        return x;
      },
      v);
}

// The index must be below EdgeCount of the type; it isn't checked here.
Value Engine::EdgeValue(const std::string& type, std::size_t k) {
  if (type == "integer") return kIntegerEdges[k];
  if (type == "double") return DoubleValue(kDoubleEdges[k]);
  if (type == "boolean") return kBooleanEdges[k];
  if (type == "string") {
    if (!kTextEdges[k]) return String{};
    if (kTextEdgeSizes[k] == kLongText)
      return Remember(host_.NewString(std::string(kLongText, 'x')));
    // The explicit size keeps NULs in the text.
    return Remember(host_.NewString(std::string_view(kTextEdges[k], kTextEdgeSizes[k])));
  }
  if (type == "memoryblock") {
    if (k == 0) return MemoryBlock{};
    std::string bytes(kBlockEdgeSizes[k], '\0');
    // The pattern 1, 8, 15 and so on wraps at 256 and runs through all byte values before it
    // repeats, so a shifted or cut block shows.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 1);
    return Remember(host_.NewMemoryBlock(bytes));
  }
  if (type == "folderitem") {
    if (!kPathEdges[k]) return FolderItem{};
    // The second entry of the list stands for an item without a path, which is not the same as one
    // with an empty path.
    if (k == 1) return Remember(host_.NewFolderItem(std::nullopt));
    return Remember(host_.NewFolderItem(std::string(kPathEdges[k])));
  }
  if (type == "object") {
    switch (k) {
      case 0:
        return Object{};
      case 1:
        return Remember(host_.NewObject());
      case 2:
        return Remember(host_.NewString("abc"));
      case 3:
        return Remember(host_.NewMemoryBlock("\x01\x02"));
      case 4:
        return EdgeValue("folderitem", 2);
      case 5:
        return Remember(host_.NewPicture());
      default:
        // Without a class to construct, a second plain object fills the place.
        return instanceClass_.empty() ? Remember(host_.NewObject()) : NewInstanceOf(instanceClass_);
    }
  }
  // Pictures and classes of the plug-in have two edge values: nil, then a new one.
  if (k == 0) return Nil(type);
  if (type == "picture") return Remember(host_.NewPicture());
  return NewInstanceOf(type);
}

// Numbers are drawn directly. For objects, one draw in ten tries to reuse one and one in ten of
// the rest is nil; otherwise a new one is made.
Value Engine::RandomValue(const std::string& type) {
  if (type == "integer") return DrawInteger(draw_);
  if (type == "double") return DoubleValue(DrawDoubleBits(draw_));
  if (type == "boolean") return draw_.Chance(50);
  // Now and then the very object already passed in this call (a receiver compared with
  // itself, one string as several texts).
  if (draw_.Chance(10)) {
    // Takes the first fitting object, in the order they were made. If none fits, the value is
    // drawn as usual.
    for (const Value& v : made_)
      if (type == "object" || KindOf(v) == type) return v;
  }
  if (draw_.Chance(10)) return Nil(type);
  if (type == "string") return Remember(RandomString());
  if (type == "memoryblock") return Remember(host_.NewMemoryBlock(DrawBytes(draw_), Refs()));
  if (type == "folderitem") return RandomFolderItem();
  if (type == "picture") return Remember(host_.NewPicture(Refs()));
  if (type == "object") return AnyObject();
  return NewInstanceOf(type);
}

// Leaves the remembering to its callers, unlike RandomFolderItem, which does it itself.
Value Engine::RandomString() {
  return host_.NewString(DrawBytes(draw_), DrawInteger(draw_), Refs());
}

Value Engine::RandomFolderItem() {
  if (draw_.Chance(10)) return Remember(host_.NewFolderItem(std::nullopt, Refs()));
  return Remember(host_.NewFolderItem(DrawPath(draw_), Refs()));
}

Value Engine::AnyObject() {
  switch (draw_.Below(7)) {
    case 0:
      return Remember(RandomString());
    case 1:
      return Remember(host_.NewMemoryBlock(DrawBytes(draw_), Refs()));
    case 2:
      return RandomFolderItem();
    case 3:
      return Remember(host_.NewPicture(Refs()));
    case 4:
      if (!instanceClass_.empty()) return NewInstanceOf(instanceClass_);
      // Without a class this case makes a plain object as well.
      [[fallthrough]];
    default:
      return Remember(host_.NewObject(Refs()));
  }
}

Value Engine::NewInstanceOf(const std::string& cls) {
  const DecodedClass* c = host_.FindClass(cls);
  // Types arrive lower-cased, so the class's name as registered is used where the class is found.
  return Remember(host_.NewInstance(c ? c->name : cls));
}

// Seven in ten new objects start with one reference, the rest with 2 to 4, so that a wrong release
// doesn't always free the object.
int Engine::Refs() { return draw_.Chance(70) ? 1 : 2 + static_cast<int>(draw_.Below(3)); }

// New objects have to pass through here, or RandomValue can't offer them again within the call.
Value Engine::Remember(Value v) {
  made_.push_back(v);
  return v;
}

void Engine::Note(const std::string& name, const Value& v) {
  current_.arguments += current_.arguments.empty() ? "" : ", ";
  current_.arguments += name + " = " + ShowArgument(host_, v);
}

// Sets phase and clock and arms the watchdog right before the plug-in runs, then disarms it right
// after. If the host throws, Call does the disarming. The entry must be a callable one.
Value Engine::Invoke(const Entry& e, const Value& receiver, std::span<const Value> args) {
  if (e.kind == Entry::Constructor) {
    current_.phase = "constructing a " + e.owner->name;
    current_.start = Clock::now();
    if (watchdog_) watchdog_->Arm();
    // Here making the instance is the call under test, so it runs under the watchdog.
    const Instance inst = host_.NewInstance(e.owner->name);
    if (watchdog_) watchdog_->Disarm();
    return inst;
  }
  if (e.kind == Entry::Property) {
    // Made before clock and watchdog start: the time of the constructor isn't charged to the
    // property.
    const Instance inst = host_.NewInstance(e.owner->name);
    current_.phase = "reading the property " + e.name;
    current_.logStart = host_.Log().size();
    current_.start = Clock::now();
    // Used below without a null test: UncallableProperty has to have accepted the property, which
    // means its type is in the table.
    const DeclaredType* t = FindDeclaredType(ToLower(e.property->type));
    const std::string& name = e.property->name;
    Value v;
    if (watchdog_) watchdog_->Arm();
    switch (t->kind) {
      case ObjectKind::None:
        // Three types have no object kind; how they are passed tells them apart.
        if (t->passing == Passing::Integer)
          v = host_.Property<std::int32_t>(inst, name);
        else if (t->passing == Passing::Real)
          v = host_.Property<double>(inst, name);
        else
          v = host_.Property<bool>(inst, name);
        break;
      case ObjectKind::String:
        v = host_.Property<String>(inst, name);
        break;
      case ObjectKind::MemoryBlock:
        v = host_.Property<MemoryBlock>(inst, name);
        break;
      case ObjectKind::FolderItem:
        v = host_.Property<FolderItem>(inst, name);
        break;
      case ObjectKind::Picture:
        v = host_.Property<Picture>(inst, name);
        break;
      default:
        v = host_.Property<Object>(inst, name);
        break;
    }
    if (watchdog_) watchdog_->Disarm();
    return v;
  }
  current_.phase = "the call of " + e.name;
  // Log lines before this mark come from making the arguments.
  current_.logStart = host_.Log().size();
  current_.start = Clock::now();
  if (watchdog_) watchdog_->Arm();
  const Value v = host_.CallDynamic(*e.method, args, receiver);
  if (watchdog_) watchdog_->Disarm();
  return v;
}

// Builds the double inside the variant and copies the bits in, so no floating-point load or return
// can turn a signalling NaN quiet.
Value DoubleValue(std::uint64_t bits) {
  Value v{std::in_place_type<double>};
  std::memcpy(&std::get<double>(v), &bits, sizeof bits);
  return v;
}

std::string ShowArgument(const Host& h, const Value& v) {
  char buf[64];
  if (const auto* i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
  if (const auto* x = std::get_if<double>(&v)) {
    std::uint64_t bits;
    std::memcpy(&bits, x, sizeof bits);
    // 17 digits identify any finite double, and the bits show what digits can't, such as a NaN's
    // payload: 1.0 reads "1 (bits 0x3FF0000000000000)". The longest text has about 50 characters
    // and fits the buffer.
    std::snprintf(buf, sizeof buf, "%.17g (bits 0x%016" PRIX64 ")", *x, bits);
    return buf;
  }
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (const auto* s = std::get_if<String>(&v))
    return s->addr == 0 ? "nil string" : "string " + Shown(h.BytesView(*s));
  if (const auto* m = std::get_if<MemoryBlock>(&v))
    return m->addr == 0 ? "nil memoryblock" : "memoryblock " + Shown(h.BytesView(*m));
  if (const auto* f = std::get_if<FolderItem>(&v)) {
    // Nil is answered before the host is asked for the path; strings and memory blocks are treated
    // the same way.
    if (f->addr == 0) return "nil folderitem";
    const auto path = h.Path(*f);
    return path ? "folderitem " + Shown(*path) : "folderitem without a path";
  }
  if (const auto* p = std::get_if<Picture>(&v)) return p->addr == 0 ? "nil picture" : "picture";
  if (const auto* o = std::get_if<Object>(&v)) return o->addr == 0 ? "nil object" : "object";
  if (const auto* n = std::get_if<Instance>(&v)) return n->addr == 0 ? "nil" : "instance";
  return "no value";
}

}  // namespace host
