// What every call of a registered method passes before the plug-in runs, typed (Call,
// CallMethod, Property) or dynamic (CallDynamic): the method found, the arguments and receiver
// checked against its declaration and against the object store, then the call's scope begun.
#include <stdexcept>
#include <string>

#include "declaration.h"
#include "host_impl.h"
#include "text.h"

namespace host {

// The reference points into the registry, and a failed lookup throws, so callers needn't test for
// null.
const DecodedClass& Host::Impl::ClassOrThrow(std::string_view cls) const {
  if (const DecodedClass* c = registry.FindClass(cls)) return *c;
  throw std::logic_error("no class or extension named " + std::string(cls) + " is registered");
}

// An instance matches any class of the plug-in, since its spec doesn't say which one; other types
// need the exact same spelling, case included. An empty type matches nothing.
bool Host::Impl::TypeMatches(const std::string& declared, const detail::ArgSpec& arg) const {
  if (arg.kind == ObjectKind::Instance) return registry.IsPluginClass(declared);
  return !arg.type.empty() && declared == arg.type;
}

// A handle the test passes must be nil or a live object of the kind it claims to be.
void Host::Impl::CheckArgument(const detail::ArgSpec& arg, const std::string& what) const {
  // Kind None marks a value that isn't a handle, and a zero handle is nil; neither has an object
  // to look up.
  if (arg.kind == ObjectKind::None || arg.handle == 0) return;
  const HostObj* o = store.Find(arg.handle);
  if (!o || !o->live)
    throw std::logic_error(what + ": " + Hex(arg.handle) + " is not a live object of this host");
  // An argument passed as a plain Object may be any live object; a more specific handle must agree
  // with the kind the store recorded.
  if (arg.kind != ObjectKind::Object && o->kind != arg.kind)
    throw std::logic_error(what + ": " + store.Describe(*o) + " is not a " + KindName(arg.kind));
}

void Host::Impl::CheckReceiver(const DecodedClass& c, const detail::ArgSpec& receiver) const {
  // An extension of a class this host doesn't know takes any object.
  ObjectKind wanted = ObjectKind::Instance;
  if (c.extension) {
    const DeclaredType* t = FindDeclaredType(ToLower(c.name));
    // The name is lowered for the table lookup. A declared type that isn't an object kind falls
    // back to Object, just as an unknown name does.
    wanted = t && t->kind != ObjectKind::None ? t->kind : ObjectKind::Object;
  }
  // This tests only the kind the handle claims. A plain Object passes for now, and its real kind
  // is compared below, once the store has been asked.
  if (wanted != ObjectKind::Object && receiver.kind != wanted &&
      receiver.kind != ObjectKind::Object)
    throw std::logic_error("the receiver of a " + c.name + " method must be a " + KindName(wanted));
  CheckArgument(receiver, "the receiver");
  // A nil receiver is accepted and reaches the method.
  if (receiver.handle == 0) return;
  const HostObj& o = *store.Find(receiver.handle);
  if (wanted != ObjectKind::Object && o.kind != wanted)
    throw std::logic_error("the receiver " + store.Describe(o) + " is not a " + KindName(wanted));
  // Kind Instance covers every class of the plug-in, so the class name has to match as well.
  if (wanted == ObjectKind::Instance && !EqualsIgnoringCase(o.className, c.name))
    throw std::logic_error("the receiver " + store.Describe(o) + " is not a " + c.name);
}

// With an owner, `args[0]` is the receiver and `count` includes it. Everything that can be refused
// is refused before `callName` and `callArguments` change, so a call that throws here leaves the
// previous call's record in place.
void Host::Impl::Admit(const DecodedClass* owner, const DecodedMethod& method,
                       const std::string& display, const detail::ArgSpec* args, std::size_t count) {
  const std::size_t first = owner ? 1 : 0;
  // A method with two parameters needs a count of 3 with an owner and 2 without. An owner with a
  // count of 0 wraps to the largest size_t and is refused here, before `args[0]` is read.
  if (count - first != method.params.size())
    throw std::logic_error(display + " takes " + std::to_string(method.params.size()) +
                           " argument(s), not " + std::to_string(count - first));
  for (std::size_t i = 0; i < method.params.size(); ++i)
    if (!TypeMatches(method.params[i].second, args[first + i]))
      throw std::logic_error("argument " + std::to_string(i + 1) + " of " + display + " must be " +
                             method.params[i].second);
  if (owner) CheckReceiver(*owner, args[0]);
  for (std::size_t i = first; i < count; ++i)
    CheckArgument(args[i], "argument " + std::to_string(i - first + 1) + " of " + display);
  if (!method.function) throw std::logic_error(display + " has no function to call");
  callName = display;
  callArguments.clear();
  // Only non-nil handles are recorded. Numbering skips the receiver: with an owner, index 1 is
  // "argument 1".
  for (std::size_t i = 0; i < count; ++i)
    if (args[i].handle)
      callArguments.push_back({args[i].handle, owner && i == 0
                                                   ? std::string("the receiver")
                                                   : "argument " + std::to_string(i - first + 1)});
}

// Picks an overload by parameter count, parameter types and result type, then admits the call and
// opens its scope, which FinishCall ends. The returned reference points into the registry.
const DecodedMethod& Host::PrepareCall(std::string_view cls, std::string_view name,
                                       const detail::ArgSpec* args, std::size_t count,
                                       std::string_view result, bool hasReceiver) {
  Impl& h = *impl_;
  const DecodedClass* owner = cls.empty() ? nullptr : &h.ClassOrThrow(cls);
  const std::string display = owner ? owner->name + "." + std::string(name) : std::string(name);
  const std::vector<const DecodedMethod*> candidates = FindMethods(cls, name);
  if (candidates.empty()) throw std::logic_error("no method " + display + " is registered");

  // `hasReceiver` must agree with `cls` being non-empty, because Admit derives the same offset
  // from the owner. If they differ, its count check throws.
  const std::size_t first = hasReceiver ? 1 : 0;
  // The wanted result is dressed as an argument so that TypeMatches can judge it by the same
  // rules.
  const detail::ArgSpec asResult{
      result, result == kInstanceType.name ? ObjectKind::Instance : ObjectKind::None, 0};
  const DecodedMethod* chosen = nullptr;
  const DecodedMethod* otherResult = nullptr;
  for (const DecodedMethod* m : candidates) {  // the latest registration wins
    if (m->params.size() != count - first) continue;
    bool same = true;
    for (std::size_t i = 0; i < m->params.size(); ++i)
      same = same && h.TypeMatches(m->params[i].second, args[first + i]);
    if (!same) continue;
    // An empty result needs its own test, since TypeMatches refuses an empty type.
    const bool resultMatches =
        result.empty() ? m->result.empty() : h.TypeMatches(m->result, asResult);
    if (resultMatches)
      chosen = m;
    else
      otherResult = m;
  }
  if (!chosen) {
    std::string known;
    for (const DecodedMethod* m : candidates) known += Concat({" ", Quoted(m->declaration)});
    std::string given;
    for (std::size_t i = first; i < count; ++i)
      given += (i > first ? ", " : "") + std::string(args[i].type);
    // An overload whose parameters fit but whose result differs gets its own message, which says
    // more than the list of registered declarations.
    if (otherResult)
      throw std::logic_error(display + " is declared " + Quoted(otherResult->declaration) +
                             ": its result is not " +
                             (result.empty() ? std::string("empty") : std::string(result)));
    throw std::logic_error("no overload of " + display + " takes (" + given +
                           "); registered:" + known);
  }
  h.Admit(owner, *chosen, display, args, count);
  // Begun last, so none of the throws above leaves a scope open.
  h.store.BeginScope(display);
  return *chosen;
}

// The plan's first flag tells instance data from a getter, the second whether the address may be
// used. Wrong use by the caller throws; a bad getter word or offset is recorded as a fault and
// gives a plan without an address.
Host::PropertyPlan Host::PrepareProperty(Instance inst, std::string_view name,
                                         std::string_view type, std::size_t width) {
  Impl& h = *impl_;
  const HostObj* o = h.store.Find(inst.addr);
  if (!o || !o->live || o->kind != ObjectKind::Instance)
    throw std::logic_error("Property: " + Hex(inst.addr) + " is not a live instance");
  const DecodedClass& c = h.ClassOrThrow(o->className);
  const DecodedProperty* p = nullptr;
  // The loop runs to the end, so the last property registered under a name wins.
  for (const DecodedProperty& candidate : c.properties)
    if (EqualsIgnoringCase(candidate.name, name)) p = &candidate;
  if (!p) throw std::logic_error(c.name + " has no property " + std::string(name));
  // Only the declared type is lowered, so `type` must arrive in lower case.
  if (ToLower(p->type) != type)
    throw std::logic_error(c.name + "." + p->name + " is declared " + p->type + ", not " +
                           std::string(type));
  // Set before either path, so that later faults, including those from NoteDirectBoolean, can name
  // the property.
  h.lastProperty = c.name + "." + p->name;
  // A getter word of -1 means the value lies in the instance data at offset `parameter`; any other
  // non-zero word is the getter's address.
  if (p->getter != -1) {
    if (p->getter == 0) {
      h.AddFault(h.lastProperty + " has neither a getter nor -1 in its getter word");
      return PropertyPlan{true, false, 0};
    }
    // Only the getter path opens a scope, as reading the data directly runs no plug-in code.
    h.store.BeginScope(h.lastProperty + " getter");
    return PropertyPlan{false, true, static_cast<Address>(p->getter)};
  }
  // The record is checked before its data size and offset are used to work out an address.
  h.store.CheckRecord(*h.store.Find(inst.addr));
  if (!PropertyInsideData(*p, width, o->dataSize)) {
    h.AddFault(h.lastProperty + ": offset " + std::to_string(p->parameter) + " (" +
               std::to_string(width) + " bytes) lies outside the " + std::to_string(o->dataSize) +
               " bytes of instance data");
    return PropertyPlan{true, false, 0};
  }
  // The offset counts from the start of the instance data, not of the object: with `dataOffset` 16
  // and `parameter` 8 the value lies at `addr` + 24.
  return PropertyPlan{true, true, o->addr + static_cast<Address>(o->dataOffset + p->parameter)};
}

Address Host::FinishCall(ObjectKind resultKind, Address result) {
  return impl_->store.EndScope(resultKind, result);
}

// A byte of 2 adds a fault and still returns true, so the call can finish normally.
bool Host::BooleanResult(std::uint8_t byte) {
  if (byte > 1)
    impl_->AddFault("returned the byte " + std::to_string(byte) +
                    " as a boolean: only 0 and 1 are booleans");
  return byte != 0;
}

// The fault takes its name from `lastProperty`, so this must run before another property is
// prepared.
void Host::NoteDirectBoolean(std::uint8_t byte) {
  if (byte > 1)
    impl_->AddFault(impl_->lastProperty + " holds the byte " + std::to_string(byte) +
                    ": only 0 and 1 are booleans");
}

}  // namespace host
