// The global methods against their models (reference/method_models.h): every registered method
// with a model, called through the host on each type's edge values and on seeded random draws,
// gives the model's result and leaves its arguments as the model says. The models are written
// from the method reference alone, so a disagreement is a fault in one of the two.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "host/testing.h"
#include "host/words.h"
#include "reference/method_models.h"
#include "tests/support/plugin_under_test.h"
#include "tools/soak/values.h"

namespace {

using host::Host;
using korrin::reference::ModelBlock;
using korrin::reference::ModelHandle;
using korrin::reference::ModelNil;
using korrin::reference::ModelOutcome;
using korrin::reference::ModelString;
using korrin::reference::ModelValue;
using korrin::reference::ShowModelValue;
using Limits = std::numeric_limits<double>;

double FromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Counts on both sides of 32 and -32 test shifts past the word's width, and INT32_MIN has no
// positive counterpart, so code that negates a count meets it here. 22 and 23 straddle the last
// factorial a double holds exactly, and 59 is where the examples below expect Fac to give 0.
const int32_t kEdgeIntegers[] = {0,
                                 1,
                                 -1,
                                 2,
                                 3,
                                 4,
                                 7,
                                 8,
                                 15,
                                 16,
                                 17,
                                 22,
                                 23,
                                 31,
                                 32,
                                 33,
                                 40,
                                 58,
                                 59,
                                 64,
                                 170,
                                 -2,
                                 -31,
                                 -32,
                                 -33,
                                 -40,
                                 -64,
                                 0x7FFF,
                                 0x12345678,
                                 INT32_MAX,
                                 INT32_MIN,
                                 INT32_MAX - 1,
                                 INT32_MIN + 1};

// The values cluster where functions change behaviour: either side of 1 and -1, the ends of the
// ATanH domain; around 2^-52, the gap between 1 and the next double; and from 710 to 711, since
// sinh passes the largest double near 710.48, so 710 has a finite result and 710.5 overflows to
// infinity.
const double kEdgeDoubles[] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    0.5,
    -0.5,
    2.0,
    -2.0,
    std::nextafter(1.0, 2.0),
    std::nextafter(1.0, 0.0),
    std::nextafter(-1.0, -2.0),
    std::nextafter(-1.0, 0.0),
    std::ldexp(1.0, -52),
    -std::ldexp(1.0, -52),
    std::nextafter(std::ldexp(1.0, -52), 0.0),
    -std::nextafter(std::ldexp(1.0, -52), 0.0),
    1e-300,
    -1e-300,
    Limits::denorm_min(),
    -Limits::denorm_min(),
    Limits::min(),
    Limits::max(),
    -Limits::max(),
    19.0,
    22.0,
    -22.0,
    std::nextafter(22.0, 0.0),
    710.0,
    710.5,
    711.0,
    -711.0,
    1000.0,
    -1000.0,
    Limits::infinity(),
    -Limits::infinity(),
    Limits::quiet_NaN(),
    -Limits::quiet_NaN(),
    FromBits(0x7FF0000000000001u),  // signalling
    FromBits(0xFFF4000000000123u),  // signalling, negative, with a payload
    FromBits(0x7FF8DEADBEEF0001u),  // quiet, with a payload
    FromBits(0x7FFFFFFFE0000000u),
};

// Arguments drawn for a declared type: its edge values first (one per call, in turn), then
// random ones from a seeded generator.
class Draws {
 public:
  // Every random draw advances this one generator, so a run comes back only with the same seed and
  // the same sequence of calls; one extra draw shifts all that follow. Edge takes nothing from it.
  explicit Draws(uint64_t seed) : random_(seed) {}

  // k wraps around the type's list, so any k is valid, and equal arguments give equal values. With
  // 33 integers, k = 35 gives index 2, the value -1.
  ModelValue Edge(const std::string& type, std::size_t k) {
    if (type == "integer") return kEdgeIntegers[k % std::size(kEdgeIntegers)];
    if (type == "double") return kEdgeDoubles[k % std::size(kEdgeDoubles)];
    if (type == "string") {
      const ModelValue strings[] = {ModelNil{},
                                    ModelString{"", 0},
                                    ModelString{"A", 0},
                                    ModelString{std::string(1, '\0'), 0x0600},
                                    ModelString{"Hello", 0x08000100},
                                    ModelString{std::string("a\0b", 3), -1},
                                    ModelString{"caf\xC3\xA9", 134217984}};
      return strings[k % std::size(strings)];
    }
    if (type == "memoryblock") {
      const ModelValue blocks[] = {ModelNil{}, ModelBlock{""}, ModelBlock{std::string(1, '\0')},
                                   ModelBlock{"\x01\x02\x03"}, ModelBlock{std::string(300, 'x')}};
      return blocks[k % std::size(blocks)];
    }
    return k % 2 == 0 ? ModelValue{ModelNil{}} : ModelValue{ModelHandle{}};
  }

  ModelValue Random(const std::string& type) {
    if (type == "integer") {
      switch (Below(4)) {
        case 0:
          return static_cast<int32_t>(random_());  // any pattern
        case 1:
          // The cast comes before the subtraction because Below returns an unsigned size: a draw
          // of 0 must become -40, not a huge number. The range -40 to 40 reaches past a full word
          // of shift either way.
          return static_cast<int32_t>(Below(81)) - 40;
        case 2:
          return static_cast<int32_t>(Below(9));  // small layouts for Hexstring
        default:
          return kEdgeIntegers[Below(std::size(kEdgeIntegers))];
      }
    }
    if (type == "double") {
      switch (Below(4)) {
        case 0:
          return FromBits(random_());  // any pattern, NaNs and subnormals included
        case 1:
          // A fraction in [-1, 1) scaled by an exponent from -4 to 19: a fraction of 0.5 with
          // exponent 19 gives 262144.
          return std::ldexp(Uniform() * 2 - 1, static_cast<int>(Below(24)) - 4);
        case 2:
          return (Uniform() * 2 - 1) * 1e-15;
        default:
          return kEdgeDoubles[Below(std::size(kEdgeDoubles))];
      }
    }
    if (type == "string") {
      if (Below(8) == 0) return ModelNil{};
      return ModelString{Bytes(), static_cast<int32_t>(random_())};
    }
    if (type == "memoryblock") {
      if (Below(8) == 0) return ModelNil{};
      return ModelBlock{Bytes()};
    }
    return Below(2) == 0 ? ModelValue{ModelNil{}} : ModelValue{ModelHandle{}};
  }

 private:
  // n must not be 0, as the remainder would be undefined; the result lies from 0 to n - 1.
  std::size_t Below(std::size_t n) { return host::WidthCast<std::size_t>(random_() % n); }
  // The top 53 bits are as many as a double holds exactly, so the product is not rounded and stays
  // below 1; the largest is 1 - 2^-53.
  double Uniform() { return static_cast<double>(random_() >> 11) * 0x1p-53; }
  // 0 to 40 bytes, a zero byte now and then, sometimes a few hundred.
  std::string Bytes() {
    const std::size_t length = Below(10) == 0 ? Below(600) : Below(41);
    std::string bytes(length, '\0');
    for (char& c : bytes) c = Below(6) == 0 ? '\0' : static_cast<char>(random_());
    return bytes;
  }

  std::mt19937_64 random_;
};

class MethodModelsTest : public host::HostTest {
 protected:
  // The plug-in's value of a host-neutral one, made for the call.
  host::Value ToHost(const ModelValue& v, const std::string& type) {
    if (const auto* i = std::get_if<int32_t>(&v)) return *i;
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* b = std::get_if<bool>(&v)) return *b;
    if (const auto* s = std::get_if<ModelString>(&v)) return host.NewString(s->bytes, s->encoding);
    if (const auto* m = std::get_if<ModelBlock>(&v)) return host.NewMemoryBlock(m->bytes);
    // Past the values with content, nil or a bare handle is left, and neither says its type, so
    // the declared type decides which nil or new host object to return. A string or memoryblock
    // gets nil here in either case.
    const bool nil = std::holds_alternative<ModelNil>(v);
    if (type == "string") return host::String{};
    if (type == "memoryblock") return host::MemoryBlock{};
    if (type == "picture") return nil ? host::Picture{} : host.NewPicture();
    if (type == "folderitem") return nil ? host::FolderItem{} : host.NewFolderItem("/");
    return nil ? host::Object{} : host.NewObject();
  }

  ModelValue FromHost(const host::Value& v) { return soak::PlainValue(host, v); }

  // One call of `method` with `args`, checked against the model; false when no model covers it.
  bool CheckCall(const host::DecodedMethod& method, const std::vector<ModelValue>& args) {
    // The model is asked before anything is made in the host, so a call it does not cover costs no
    // objects and never reaches the plug-in.
    const std::optional<ModelOutcome> expected =
        korrin::reference::ModelGlobalCall(method.declaration, args);
    if (!expected) return false;
    std::vector<host::Value> hostArgs;
    for (std::size_t i = 0; i < args.size(); ++i) {
      hostArgs.push_back(ToHost(args[i], method.params[i].second));
    }
    const ModelValue result = FromHost(host.CallDynamic(method, hostArgs));
    std::string shown;
    // The text is built from the model's arguments, which the call cannot touch, so a failure
    // shows what was passed in even when the method changed it.
    for (const ModelValue& a : args) shown += (shown.empty() ? "" : ", ") + ShowModelValue(a);
    const std::string call = method.name + "(" + shown + ")";
    EXPECT_TRUE(korrin::reference::ResultMatches(*expected, result))
        << call << "\n  gave   " << ShowModelValue(result)
        << "\n  model: " << ShowModelValue(expected->result);
    for (std::size_t i = 0; i < args.size(); ++i) {
      const ModelValue after = FromHost(hostArgs[i]);
      EXPECT_TRUE(korrin::reference::SameValue(after, expected->arguments[i]))
          << call << ": argument " << i + 1 << " is now " << ShowModelValue(after)
          << ", the model says " << ShowModelValue(expected->arguments[i]);
    }
    // True means that the model covered the call, not that the two agreed; a disagreement is
    // recorded by the EXPECTs, and the caller asks HasFailure.
    return true;
  }
};

TEST_F(MethodModelsTest, EveryModelledMethodOnEdgeAndRandomArguments) {
  constexpr int kEdgeCalls = 160;    // per method, cycling through each type's edge values
  constexpr int kRandomCalls = 400;  // per method
  // A fixed seed, so that a failure comes back; KORRIN_MODELS_SEED draws other arguments.
  const char* seedText = std::getenv("KORRIN_MODELS_SEED");
  const uint64_t seed = seedText != nullptr ? std::strtoull(seedText, nullptr, 10) : 20261230u;
  // Adds the seed to each failure message, so it can be handed back through the variable.
  SCOPED_TRACE("seed " + std::to_string(seed));
  // One Draws serves all methods, so a method's random arguments depend on those tested before it;
  // a failure comes back with the whole run, not with the method singled out.
  Draws draws(seed);
  std::map<std::string, int> modelled;
  std::size_t methods = 0;
  for (const host::DecodedMethod& method : host.GlobalMethods()) {
    if (!korrin::reference::HasModel(method.declaration)) continue;
    ++methods;
    // Indexing creates the entry at 0, so a method whose model never covers a call still appears
    // in the final loop and fails there.
    int& count = modelled[method.declaration];
    for (int k = 0; k < kEdgeCalls + kRandomCalls; ++k) {
      std::vector<ModelValue> args;
      // Parameter p uses index k / (3p + 1) + p: the first steps on every call, the second on
      // every fourth, the third on every seventh. At k = 9 they are at indexes 9, 3 and 3. Over
      // 160 calls the second parameter goes from index 1 to 40, enough to meet all 33 integers.
      for (std::size_t p = 0; p < method.params.size(); ++p) {
        const std::string& type = method.params[p].second;
        // Each parameter walks its edges at its own pace, so that pairs of edges meet.
        args.push_back(k < kEdgeCalls
                           ? draws.Edge(type, static_cast<std::size_t>(k) / (p * 3 + 1) + p)
                           : draws.Random(type));
      }
      if (CheckCall(method, args)) ++count;
      if (::testing::Test::HasFailure()) return;  // the first disagreement is enough to read
    }
    // Each call's objects given back before the next method, as the host does.
    const std::vector<std::string> faults = host.CheckAccounting();
    // A fault stops the test at the method that has just run, instead of surfacing under a later
    // one's name.
    ASSERT_TRUE(faults.empty()) << method.declaration << host::JoinFaults(faults);
  }
  // A model that covers no call, or a method the models miss, would make the check empty.
  EXPECT_EQ(methods, 38u) << "methods with a model";
  for (const auto& [declaration, count] : modelled) {
    // 40 of the 560 calls, one in fourteen, leaves room for models that cover only part of the
    // argument range.
    EXPECT_GE(count, 40) << declaration << ": too few calls modelled";
  }
}

// The models against the method reference's own examples and stated edges, so that a model
// can't agree with the plug-in by sharing a mistake with it.
TEST(MethodModels, GiveTheDocumentedExamples) {
  // None of the examples expects a handle as a real result, so a ModelHandle can mark a call the
  // model declines. An example that does return one would need another marker.
  const ModelValue noModel = ModelHandle{};  // stands for "no model" below
  const char* const kHexstring =
      "Hexstring(input as string, hexlen as integer, linelen as integer, linestart as string, "
      "lineend as string, spacer as string,filler as string) as string";
  // A shift count works modulo 32: 5 shifted by 33 is shifted by 1 and gives 10, and INT32_MIN is
  // a multiple of 32, so -8 stays -8. Negative counts go right, so LogicalShift(-1, -33) moves one
  // place, filling with zero, to 2147483647. BitwiseNOr(12, 10) gives -9, the complement of 12 &
  // 10 = 8, and BitwiseNAnd gives -15, the complement of 12 | 10 = 14.
  const struct {
    const char* declaration;
    // Hexstring's hexlen is digits per group and linelen is groups per line: "Hello" is
    // 48656C6C6F, so 3 and 2 give "486 56C", then "6C6 Fab", with the filler completing the last
    // group. At 65536 digits by 32768 groups one line is 2147483648 digits, one past the largest
    // int32_t, and the result is nil.
    std::vector<ModelValue> args;
    // MemoryBlockToString with a length of 10 on 3 bytes returns the 3, whereas CloneMemoryBlock
    // with 5 pads the copy with zero bytes to 5.
    ModelValue expected;
  } cases[] = {
      {"ArithmeticShift(value as Integer, count as Integer) as Integer",
       {int32_t{-16}, int32_t{-2}},
       int32_t{-4}},
      {"ArithmeticShift(value as Integer, count as Integer) as Integer",
       {int32_t{-8}, INT32_MIN},
       int32_t{-8}},
      {"ArithmeticShift(value as Integer, count as Integer) as Integer",
       {int32_t{5}, int32_t{33}},
       int32_t{10}},
      {"LogicalShift(value as Integer, count as Integer) as Integer",
       {int32_t{-1}, int32_t{-33}},
       int32_t{2147483647}},
      {"BitwiseRotate(value as Integer, count as Integer, offset as Integer, width as Integer) as "
       "Integer",
       {int32_t{0x40000000}, int32_t{1}, int32_t{30}, int32_t{8}},
       INT32_MIN},
      {"BitwiseNOr(val1 as Integer, val2 as Integer) as Integer",
       {int32_t{12}, int32_t{10}},
       int32_t{-9}},
      {"BitwiseNAnd(val1 as Integer, val2 as Integer) as Integer",
       {int32_t{12}, int32_t{10}},
       int32_t{-15}},
      {"BitwiseDiff(val1 as Integer, val2 as Integer) as Integer",
       {int32_t{10}, int32_t{12}},
       int32_t{2}},
      {"BitIsSet(value as Integer, bitNumber as Integer) as Boolean",
       {int32_t{-1}, int32_t{-1}},
       false},
      {"BitVal(bitNumber as Integer) as Integer", {int32_t{31}}, INT32_MIN},
      {"Fac(value as integer) as double", {int32_t{22}}, FromBits(0x444E77526159F06Cu)},
      {"Fac(value as integer) as double", {int32_t{59}}, 0.0},
      {"ExtendedStrToDouble(value as string) as double",
       {ModelNil{}},
       FromBits(0x7FFFFFFFE0000000u)},
      {"SinH(value as double) as double", {-0.0}, -0.0},
      {"SinH(value as double) as double", {-1000.0}, -Limits::infinity()},
      {"TanH(value as double) as double", {30.0}, 1.0},
      {"ATanH(value as double) as double", {1.0}, Limits::infinity()},
      {"ASinH(value as double) as double", {1e-300}, 1e-300},
      {"ACosH(value as double) as double", {1.0}, 0.0},
      {"CosH(value as double) as double", {1.0}, noModel},  // 1 ulp promised, no exact value
      {"IsNAN(value as double) as boolean", {FromBits(0xFFF0000000000001u)}, true},
      {"IsFinite(value as double) as boolean", {-Limits::denorm_min()}, true},
      {"DoubleToExtendedStr(value as double) as string", {1.5}, ModelNil{}},
      {kHexstring,
       {ModelString{"Hello", 0}, int32_t{2}, int32_t{4}, ModelString{"> ", 0}, ModelString{"<", 0},
        ModelString{"-", 0}, ModelString{"xy", 0}},
       ModelString{"> 48-65-6C-6C<> 6F-xy-xy-xy<", 0}},
      {kHexstring,
       {ModelString{"Hello", 0}, int32_t{3}, int32_t{2}, ModelString{"[", 0}, ModelString{"]", 0},
        ModelString{" ", 0}, ModelString{"ab", 0}},
       ModelString{"[486 56C][6C6 Fab]", 0}},
      {kHexstring,
       {ModelString{"A", 0}, int32_t{65536}, int32_t{32768}, ModelNil{}, ModelNil{}, ModelNil{},
        ModelNil{}},
       ModelNil{}},  // one past the longest host string
      {"StringToMemoryBlock(s as string) as memoryblock",
       {ModelString{std::string("A\0B", 3), 5}},
       ModelBlock{std::string("A\0B", 3)}},
      {"CloneMemoryBlock(s as memoryblock,len as integer) as memoryblock",
       {ModelBlock{"\x01\x02\x03"}, int32_t{5}},
       ModelBlock{std::string("\x01\x02\x03\0\0", 5)}},
      {"MemoryBlockToString(s as memoryblock,len as integer) as string",
       {ModelBlock{"Hi!"}, int32_t{10}},
       ModelString{"Hi!", 0}},
      {"MemoryBlockToString(s as memoryblock) as string", {ModelBlock{""}}, ModelNil{}},
      {"CloneString(s as string) as string",
       {ModelString{"caf\xC3\xA9", 134217984}},
       ModelString{"caf\xC3\xA9", 134217984}},
      {"CloneString(s as string) as string", {ModelString{"", 7}}, ModelNil{}},
      {"GetStringLockCount(s as string) as integer", {ModelNil{}}, int32_t{0}},
      {"GetStringEncoding(s as string) as integer", {ModelNil{}}, noModel},  // the host's answer
      {"Delay(time as double)", {1.0}, noModel},                             // the machine's
  };
  for (const auto& c : cases) {
    const std::optional<ModelOutcome> outcome =
        korrin::reference::ModelGlobalCall(c.declaration, c.args);
    const ModelValue got = outcome ? outcome->result : noModel;
    EXPECT_TRUE(korrin::reference::SameValue(got, c.expected))
        << c.declaration << ": " << ShowModelValue(got) << ", not " << ShowModelValue(c.expected);
  }
  // The one model that changes an argument.
  const std::vector<ModelValue> set = {ModelString{"abc", 0}, int32_t{1536}};
  const std::optional<ModelOutcome> outcome = korrin::reference::ModelGlobalCall(
      "SetStringEncoding(s as string, encoding as integer)", set);
  ASSERT_TRUE(outcome.has_value());
  // The method has no return value, so the change shows in the outcome's first argument: the bytes
  // stay and the encoding goes from 0 to 1536.
  EXPECT_TRUE(korrin::reference::SameValue(outcome->arguments[0], ModelString{"abc", 1536}));
  // A double where an integer is declared is a caller's mistake, reported by an exception and not
  // by an empty outcome, which would read as a call the model does not cover.
  const std::vector<ModelValue> wrongKind = {0.5};
  EXPECT_THROW(
      korrin::reference::ModelGlobalCall("BitVal(bitNumber as Integer) as Integer", wrongKind),
      std::invalid_argument);
}

}  // namespace
