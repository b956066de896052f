// Dynamic calls: arguments laid out as the platform's C calling convention passes them, so one
// fixed, wide signature per result type reaches any registered function. The callee reads only
// the arguments it declares, and the caller clears what it pushed.
#include <stdexcept>
#include <string>
#include <utility>

#include "host_impl.h"
#include "words.h"

namespace host {
namespace {

#if defined(__i386__)
constexpr bool kDynamicCalls = true;
// cdecl: every argument on the stack in 32-bit words, a double in two.
constexpr std::size_t kFrameWords = 32;
// Slots fill in push order and start as zero, so words past `used` reach the callee as zeros.
struct Frame {
  std::uint32_t words[kFrameWords] = {};
  std::size_t used = 0;
  // Keeps the low 32 bits of `v`, and returns false with the frame unchanged once all 32 words are
  // taken.
  bool Word(std::uint64_t v) {
    if (used >= kFrameWords) return false;
    words[used++] = static_cast<std::uint32_t>(v);
    return true;
  }
  bool Integer(std::uint64_t v) { return Word(v); }
  // The low half goes first, because a little-endian stack holds it at the lower address: 1.0 is
  // pushed as 0 and then 0x3FF00000. With one slot left the low half is stored before the call
  // fails, so a frame that returned false must be dropped.
  bool Real(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return Word(bits) && Word(bits >> 32);
  }
};
// The index pack serves twice: it spells a signature of 32 `uint32_t` parameters and then picks
// the word for each.
template <class R, std::size_t... I>
R CallFrameImpl(Address fn, const Frame& f, std::index_sequence<I...>) {
  using F = R (*)(decltype((void)I, std::uint32_t{})...);
  return FunctionAt<F>(fn)(f.words[I]...);
}
template <class R>
R CallFrame(Address fn, const Frame& f) {
  return CallFrameImpl<R>(fn, f, std::make_index_sequence<kFrameWords>{});
}
#elif defined(__x86_64__) && !defined(_WIN32)
constexpr bool kDynamicCalls = true;
// System V: the first six integer-class arguments in registers, the first eight doubles in
// vector registers, everything else on the stack in order.
constexpr std::size_t kIntegerRegisters = 6, kVectorRegisters = 8, kStackWords = 16;
// Integers and doubles are counted apart, as the convention assigns their registers independently;
// what overflows from either shares `stack`, which keeps those arguments in declaration order.
struct Frame {
  std::uint64_t gp[kIntegerRegisters] = {};
  double fp[kVectorRegisters] = {};
  std::uint64_t stack[kStackWords] = {};
  std::size_t gpUsed = 0, fpUsed = 0, stackUsed = 0;
  bool Stack(std::uint64_t v) {
    if (stackUsed >= kStackWords) return false;
    stack[stackUsed++] = v;
    return true;
  }
  // The first six values take registers and the seventh becomes `stack[0]`. It fails only when the
  // stack words have run out too.
  bool Integer(std::uint64_t v) {
    if (gpUsed >= kIntegerRegisters) return Stack(v);
    gp[gpUsed++] = v;
    return true;
  }
  bool Real(double d) {
    if (fpUsed < kVectorRegisters) {
      fp[fpUsed++] = d;
      return true;
    }
    // From the ninth double on, the value travels as its raw bits in one 8-byte stack slot, queued
    // behind any integers already spilled.
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return Stack(bits);
  }
};
template <class R, class G, class D, class S>
struct FrameCaller;
// A partial specialization lets three index packs be deduced side by side, one for each group of
// the signature.
template <class R, std::size_t... G, std::size_t... D, std::size_t... S>
struct FrameCaller<R, std::index_sequence<G...>, std::index_sequence<D...>,
                   std::index_sequence<S...> > {
  // The signature names all six integers and all eight doubles before the stack words. Both
  // register sets are then full, which forces every `S` argument onto the stack. Passing fewer
  // than six or eight would let stack words slide into registers.
  static R Call(Address fn, const Frame& f) {
    using F = R (*)(decltype((void)G, std::uint64_t{})..., decltype((void)D, double{})...,
                    decltype((void)S, std::uint64_t{})...);
    return FunctionAt<F>(fn)(f.gp[G]..., f.fp[D]..., f.stack[S]...);
  }
};
template <class R>
R CallFrame(Address fn, const Frame& f) {
  return FrameCaller<R, std::make_index_sequence<kIntegerRegisters>,
                     std::make_index_sequence<kVectorRegisters>,
                     std::make_index_sequence<kStackWords> >::Call(fn, f);
}
#else
constexpr bool kDynamicCalls = false;
struct Frame {
  // Refuses every argument; CallDynamic throws on `kDynamicCalls` before it builds a frame here.
  bool Integer(std::uint64_t) { return false; }
  bool Real(double) { return false; }
};
template <class R>
R CallFrame(Address, const Frame&) {
  throw std::logic_error("dynamic calls are not supported on this platform");
}
#endif

// Returns false for an empty Value, which has no machine form, and when the frame is full. Handles
// are passed as their bare address, so the kind they claim has to be checked before this point.
bool Push(Frame& frame, const Value& v) {
  return std::visit(
      [&](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return false;
        else if constexpr (std::is_same_v<T, double>)
          return frame.Real(x);
        else if constexpr (std::is_same_v<T, bool>)
          return frame.Integer(x ? 1 : 0);
        else if constexpr (std::is_same_v<T, std::int32_t>)
          return frame.Integer(RawInt(x));
        else
          return frame.Integer(x.addr);
      },
      v);
}

detail::ArgSpec SpecOfValue(const Value& v) {
  return std::visit(
      [](const auto& x) -> detail::ArgSpec {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return detail::ArgSpec{};
        else
          return detail::SpecOf(x);
      },
      v);
}

// Wraps a returned address in the handle type of its declared kind; a kind without its own case
// comes back as a plain Object.
Value HandleValue(ObjectKind kind, Address a) {
  switch (kind) {
    case ObjectKind::String:
      return String{a};
    case ObjectKind::MemoryBlock:
      return MemoryBlock{a};
    case ObjectKind::FolderItem:
      return FolderItem{a};
    case ObjectKind::Picture:
      return Picture{a};
    case ObjectKind::Instance:
      return Instance{a};
    default:
      return Object{a};
  }
}

}  // namespace

Value Host::CallDynamic(const DecodedMethod& method, std::span<const Value> args,
                        const Value& receiver) {
  if (!kDynamicCalls) throw std::logic_error("dynamic calls are not supported on this platform");
  Impl& h = *impl_;
  const DecodedClass* owner = nullptr;
  bool known = false;
  // Methods are recognised by address, not by name or content, so a copy of a DecodedMethod is
  // refused. The caller must pass a reference into this host's registry.
  for (const DecodedMethod& m : h.registry.methods) known = known || &m == &method;
  for (const DecodedClass& c : h.registry.classes)
    for (const DecodedMethod& m : c.methods)
      if (&m == &method) known = true, owner = &c;
  if (!known) throw std::logic_error("CallDynamic: not a method registered with this host");
  if (!method.parsed)
    throw std::logic_error("CallDynamic: " + method.declaration + " does not parse");
  const std::string display = owner ? owner->name + "." + method.name : method.name;

  // The receiver, if there is one, comes first and the arguments follow, which is the layout Admit
  // expects when it is given an owner.
  std::vector<detail::ArgSpec> specs;
  if (owner) {
    specs.push_back(SpecOfValue(receiver));
    if (specs.back().kind == ObjectKind::None)
      throw std::logic_error(display + " needs a receiver");
  }
  for (const Value& v : args) specs.push_back(SpecOfValue(v));
  // All checks on types and handles come before the frame is built, since the callee would take
  // whatever words it is given.
  h.Admit(owner, method, display, specs.data(), specs.size());

  Frame frame;
  if (owner) Push(frame, receiver);
  // On x86-64 a call has room for 22 integer-class arguments, 6 in registers and 16 on the stack,
  // with the receiver counted among them.
  for (const Value& v : args)
    if (!Push(frame, v))
      throw std::logic_error(display + ": too many arguments for a dynamic call");

  const std::string& result = method.result;
  const DeclaredType* type = FindDeclaredType(result);
  // A result type missing from the table is taken for a class of the plug-in and handled as an
  // instance; an empty one leaves `type` null, meaning no result.
  if (!type && !result.empty()) type = &kInstanceType;  // a class of the plug-in

  // Begun only after the last check that can throw, so a refused call leaves no scope open. Each
  // path below ends it once.
  h.store.BeginScope(display);
  const Address fn = method.function;
  if (!type) {
    CallFrame<void>(fn, frame);
    h.store.EndScope(ObjectKind::None, 0);
    return std::monostate{};
  }
  // The frame must be called with the declared result type, because a double comes back in a
  // different register from an integer or a pointer.
  switch (type->passing) {
    case Passing::Integer: {
      const std::int32_t v = CallFrame<std::int32_t>(fn, frame);
      h.store.EndScope(ObjectKind::None, 0);
      return v;
    }
    case Passing::Real: {
      const double v = CallFrame<double>(fn, frame);
      h.store.EndScope(ObjectKind::None, 0);
      return v;
    }
    case Passing::Byte: {
      // Only the low byte of the result is read, as the rest of the register isn't defined for a
      // one-byte result. BooleanResult runs before EndScope, so a bad byte is reported while the
      // call's scope is still open.
      const bool v = BooleanResult(CallFrame<std::uint8_t>(fn, frame));
      h.store.EndScope(ObjectKind::None, 0);
      return v;
    }
    case Passing::Handle:
      break;
  }
  // The call runs while EndScope's arguments are evaluated, hence inside the scope. The handle is
  // built from the address EndScope returns, not from the raw result.
  const Address a = h.store.EndScope(type->kind, AddressOf(CallFrame<void*>(fn, frame)));
  return HandleValue(type->kind, a);
}

}  // namespace host
