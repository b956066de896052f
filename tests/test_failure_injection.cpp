// Every registered method, global and extension alike, run with each host call it makes
// failing in turn, and with each service it uses withdrawn: the method answers its failure
// value and the host's accounting stays clean (nothing leaked, nothing released twice).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "host/testing.h"
#include "tests/support/plugin_under_test.h"
#include "tests/support/service_calls.h"

namespace {

using host::DecodedMethod;
using host::Host;
using host::Value;

// The services whose k-th call the host can make fail, as its service table marks them, but
// memoryBlockGetPtr: without a block's data a copying method hands back the new block as the
// host made it, which is no failure value (tests/test_failure_branches.cpp checks each one).
const std::vector<std::string> kFallibleServices = [] {
  std::vector<std::string> names = Host::FailableServiceNames();
  std::erase(names, "memoryBlockGetPtr");
  return names;
}();

struct Target {
  std::string className;  // "" for a global method
  std::string declaration;
};

// An argument that makes the method do all its work: non-nil handles with content, a folder
// item on a volume that exists, small numbers (a pause of a millisecond at most).
Value Argument(Host& h, const std::string& type) {
  if (type == "integer") return std::int32_t{2};
  if (type == "double") return 0.001;
  if (type == "boolean") return true;
  if (type == "string") return h.NewString("Hello", 0x0600);
  if (type == "memoryblock") return h.NewMemoryBlock("\x01\x02\x03\x04");
  if (type == "folderitem") return h.NewFolderItem(host::FakePlatform() ? "/" : "C:\\");
  if (type == "picture") return h.NewPicture();
  return h.NewObject();
}

const DecodedMethod& Find(const Host& h, const Target& t) {
  for (const DecodedMethod& m : h.GlobalMethods()) {
    if (t.className.empty() && m.declaration == t.declaration) return m;
  }
  for (const host::DecodedClass& c : h.Classes()) {
    for (const DecodedMethod& m : c.methods) {
      if (c.name == t.className && m.declaration == t.declaration) return m;
    }
  }
  throw std::logic_error("not registered: " + t.declaration);
}

Value Call(Host& h, const Target& t) {
  const DecodedMethod& method = Find(h, t);
  Value receiver;
  if (!t.className.empty()) {
    receiver = Argument(h, t.className == "folderitem" ? "folderitem" : "object");
  }
  std::vector<Value> args;
  for (const auto& param : method.params) args.push_back(Argument(h, param.second));
  return h.CallDynamic(method, args, receiver);
}

// nil, -1, -1.0 or false, by the declared result type.
bool IsFailureValue(const Value& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return *i == -1;
  if (const auto* d = std::get_if<double>(&v)) return *d == -1.0;
  if (const auto* b = std::get_if<bool>(&v)) return !*b;
  if (const auto* s = std::get_if<host::String>(&v)) return s->addr == 0;
  if (const auto* m = std::get_if<host::MemoryBlock>(&v)) return m->addr == 0;
  if (const auto* f = std::get_if<host::FolderItem>(&v)) return f->addr == 0;
  return false;
}

std::string Describe(const Target& t) {
  return t.className.empty() ? t.declaration : t.className + "." + t.declaration;
}

std::vector<Target> AllTargets() {
  Host h;
  host::LoadPluginUnderTest(h);
  std::vector<Target> targets;
  for (const DecodedMethod& m : h.GlobalMethods()) targets.push_back({"", m.declaration});
  for (const host::DecodedClass& c : h.Classes()) {
    for (const DecodedMethod& m : c.methods) targets.push_back({c.name, m.declaration});
  }
  return targets;
}

void ExpectClean(Host& h, const std::string& what) {
  const std::vector<std::string> faults = h.CheckAccounting();
  EXPECT_TRUE(faults.empty()) << what << host::JoinFaults(faults);
}

TEST(FailureInjection, EveryFallibleCallOfEveryMethod) {
  int injected = 0;
  const std::vector<Target> targets = AllTargets();
  for (const Target& target : targets) {
    // How often the method calls each fallible service when nothing fails.
    std::vector<int> counts;
    {
      Host h;
      host::LoadPluginUnderTest(h);
      h.ClearLog();
      Call(h, target);
      for (const std::string& service : kFallibleServices) {
        counts.push_back(static_cast<int>(h.Calls(service).size()));
      }
      ExpectClean(h, Describe(target));
    }
    for (size_t s = 0; s < kFallibleServices.size(); ++s) {
      for (int k = 1; k <= counts[s]; ++k) {
        Host h;
        host::LoadPluginUnderTest(h);
        h.FailNth(kFallibleServices[s], k);
        const Value result = Call(h, target);
        ++injected;
        const std::string what = Describe(target) + " with call " + std::to_string(k) + " of " +
                                 kFallibleServices[s] + " failing";
        EXPECT_TRUE(IsFailureValue(result)) << what;
        ExpectClean(h, what);
      }
    }
  }
  EXPECT_GT(injected, 0) << "no method made a call that can fail";
  std::printf("%d runs with one host call failing, over %zu methods\n", injected, targets.size());
}

TEST(FailureInjection, EveryServiceWithdrawn) {
  int withdrawn = 0;
  const std::vector<Target> targets = AllTargets();
  for (const Target& target : targets) {
    std::vector<std::string> used;
    {
      Host h;
      host::LoadPluginUnderTest(h);
      h.ClearLog();
      Call(h, target);
      for (const std::string& name : host::ServiceCallNames(h)) {
        if (std::find(used.begin(), used.end(), name) == used.end()) used.push_back(name);
      }
      ExpectClean(h, Describe(target));
    }
    for (const std::string& service : used) {
      // Without it a path can't be given back at all: the host would rightly call it a leak.
      if (service == "REALUnlockString") continue;
      Host h;
      h.Withdraw(service);
      host::LoadPluginFile(h);  // afresh, so the binding is really empty
      const Value result = Call(h, target);
      ++withdrawn;
      const std::string what = Describe(target) + " without " + service;
      for (const std::string& fallible : kFallibleServices) {
        if (service == fallible) {
          EXPECT_TRUE(IsFailureValue(result)) << what;
        }
      }
      ExpectClean(h, what);
    }
  }
  std::printf("%d runs with one service withdrawn, over %zu methods\n", withdrawn, targets.size());
}

}  // namespace
