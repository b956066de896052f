// The engine that calls every entry of a plug-in: it draws arguments for each declared type
// (the type's fixed edge values first, then seeded random draws), makes the call through the
// host's one call preparation, under a watchdog when one is given, and runs the host's
// accounting after every call. korrin-host's check --run and the soak are fronts over it.
//
// What a call found comes back as findings, each with the ID of its check (checks.h). A value
// model may be plugged in: it sees every call's entry, arguments and result and may answer a
// mismatch, which becomes a finding of its own.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "checks.h"
#include "draw.h"
#include "standin_host.h"

namespace host {

class Watchdog;

// One thing the host can call: a global method, a method of a class or extension, a class's
// constructor or one of its properties.
struct Entry {
  enum Kind { Global, Method, Constructor, Property } kind;
  const DecodedMethod* method = nullptr;      // Global, Method
  const DecodedClass* owner = nullptr;        // Method, Constructor, Property
  const DecodedProperty* property = nullptr;  // Property
  std::string name;     // Fac, folderitem.PathLength, TimeZone.Constructor, TimeZone.Latitude
  std::string display;  // the declaration as registered: Fac(value as integer) as double
  // Why the host can't call it (a registration fault says more); empty when it can.
  std::string uncallable;
  // The name, told apart from the entry's overloads by its parameter types where the name is
  // overloaded: MemoryBlockToString(memoryblock), MemoryBlockToString(memoryblock, integer).
  std::string key;
};

// Every entry, in registration order: the global methods, then for each class and extension
// its methods, and for a class its constructor and properties. The pointers hold while `h`'s
// registry is unchanged.
std::vector<Entry> Entries(const Host& h);
std::vector<Entry> EntriesAsRegistered(const Host& h);  // the same, keys not yet worked out

// Whether `pattern` names the entry: its method or property name alone (any class), or
// CLASS.NAME; letter case doesn't matter.
bool EntryMatches(const Entry& e, std::string_view pattern);

struct Finding {
  std::string_view id;  // a row of checks.h
  Severity severity;
  std::string message;
};

struct CallOutcome {
  bool made = false;  // false: nothing acceptable was drawn, no call was made
  double seconds = 0;
  std::vector<Finding> findings;
};

// Hooks a front may set; each may be left empty.
struct EngineHooks {
  // A value of its own for parameter `index` of the entry, instead of a drawn one.
  std::function<std::optional<Value>(const Entry&, std::size_t index, Draw&)> argument;
  // Whether a call with these arguments is wanted (a front may refuse calls whose result would
  // be needlessly large); a refused draw is drawn again.
  std::function<bool(const Entry&, std::span<const Value> args)> acceptable;
  // Whether a receiver may be nil now and then, as the host never makes it (a stress test).
  bool nilReceivers = false;
  // Runs just before the plug-in is called (a front arms its failure injection here).
  std::function<void()> beforeCall;
  // Sees the receiver and arguments as they are passed, just before the call (a front records
  // them; a value model reads the arguments' contents here, which the call may change).
  std::function<void(const Entry&, std::span<const Value> args, const Value& receiver)> passing;
  // The expected-value model: a mismatch text, or nothing when the result is as expected.
  std::function<std::optional<std::string>(const Entry&, std::span<const Value> args,
                                           const Value& receiver, const Value& result,
                                           double seconds)>
      model;
};

// What the call under way is, for a watchdog's report. Written before the plug-in runs.
struct CallUnderWay {
  const Entry* entry = nullptr;
  std::string arguments;     // "value = 5, s = string \"ab\" (2 bytes)"
  std::string phase;         // "the call of Fac", "constructing a TimeZone"
  std::size_t logStart = 0;  // the host's log entries from here on are this call's
  std::chrono::steady_clock::time_point start;
};

class Engine {
 public:
  Engine(Host& h, std::uint64_t seed, EngineHooks hooks = {});

  // A watchdog armed around each call (not owned; null: none), and the share of its limit
  // above which a call that returned is noted as slow.
  void SetWatchdog(Watchdog* watchdog, double limitSeconds);

  // The n-th call of the entry in a run that gives each entry its own draws: the edge values
  // while they last (EdgeCalls), then random draws. The same seed and n give the same call.
  CallOutcome CallNth(const Entry& e, std::size_t n);
  // The receiver and arguments the n-th call of a method would get, drawn but not passed (for
  // a timing loop of the same calls without the engine's checks).
  void DrawNth(const Entry& e, std::size_t n, Value& receiver, std::vector<Value>& args);
  // A call with random draws that go on from the last ones (the soak's rounds).
  CallOutcome CallRandom(const Entry& e);
  // The random draws start afresh from `seed`.
  void Reseed(std::uint64_t seed) { draw_ = Draw(seed); }
  // How many calls of the entry use edge values before the random draws begin.
  std::size_t EdgeCalls(const Entry& e) const;

  const CallUnderWay& Current() const { return current_; }
  const std::string& Arguments() const { return current_.arguments; }

 private:
  CallOutcome Call(const Entry& e, std::optional<std::size_t> edgeRow);
  void SeedFor(const Entry& e);
  void MakeArguments(const Entry& e, std::optional<std::size_t> edgeRow, Value& receiver,
                     std::vector<Value>& args);
  Value Make(const std::string& type, std::optional<std::size_t> edge, const Entry& e,
             std::size_t index);
  Value EdgeValue(const std::string& type, std::size_t edge);
  Value RandomValue(const std::string& type);
  Value RandomString();
  Value RandomFolderItem();
  Value AnyObject();
  Value NewInstanceOf(const std::string& cls);
  int Refs();
  Value Remember(Value v);
  void Note(const std::string& name, const Value& v);
  Value Invoke(const Entry& e, const Value& receiver, std::span<const Value> args);

  Host& host_;
  std::uint64_t seed_;
  EngineHooks hooks_;
  Draw draw_;
  Watchdog* watchdog_ = nullptr;
  double slowSeconds_ = 0;
  std::string instanceClass_;  // a class of the plug-in, for objects of every kind
  std::vector<Value> made_;
  CallUnderWay current_;
};

// A double argument of these bits, made without passing through a double returned from a
// function (draw.h says why).
Value DoubleValue(std::uint64_t bits);

// A value as a report shows it: numbers exactly, texts cut after a few bytes, objects by kind.
std::string ShowArgument(const Host& h, const Value& v);

}  // namespace host
