// The soak's call record: one line of plain text per call, the same on every platform and word
// size, so that two runs of one seed (the shipped DLL under Wine, the native module on the fake
// platform) can be compared line by line (tools/soak/lockstep_compare.cpp).
//
// A line, its fields separated by tabs:
//
//   CALL  ENTRY  ARGUMENTS  RESULT  AFTER  FAULTS
//
// CALL the call's number in the run; ENTRY the entry's key (folderitem.VolumeSize,
// MemoryBlockToString(memoryblock, integer)); ARGUMENTS the receiver and arguments as drawn,
// `name=value` separated by spaces; RESULT the result; AFTER the receiver and arguments again,
// read after the call; FAULTS the IDs of the call's faults (checks.h), or `-`. A call that was
// not made (nothing acceptable was drawn) has `not-made` for its ARGUMENTS and `-` for the rest.
//
// A value is one token, never an address:
//   -                         no value (a method without a result)
//   i:-5  b:1                 an integer, a boolean
//   d:3FF0000000000000        a double, its 64 bits
//   s:nil  m:nil  f:nil  p:nil  o:nil  n:nil    nil of each kind
//   s:REFS:ENCODING:BYTES     a string: its reference count, encoding (8 hex digits), bytes
//   m:REFS:SIZE:BYTES         a memory block: the size it reports, and its bytes
//   f:REFS:BYTES  f:REFS:-    a folder item: its path, or none
//   p:REFS  o:REFS  n:REFS    a picture, another object, an instance of the plug-in's class
// BYTES is `LENGTH:HEX` for up to kWholeBytes bytes, else `LENGTH:HEX-OF-THE-FIRST..#FNV` (the
// first kWholeBytes in hex and a 64-bit FNV-1a hash of them all).
//
// The result of a method whose result comes from the machine (MachineEntries) is its kind
// alone, `~` and the letter (with the reference count of an object: the protocol, not the
// value): `~d`, `~s:1`, `~s:nil`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "host/engine.h"

namespace soak {

// The first line of every record: the format and the seed.
inline constexpr char kRecordHeader[] = "# korrin soak record 1 seed ";
// Bytes shown whole in a value; longer ones are shown by their first bytes and a hash.
inline constexpr std::size_t kWholeBytes = 64;

// The entries whose results come from the machine: Delay, the volume, the cursor, the font,
// the double-click time, the procedure addresses, the volume sizes and the time zone. Their
// results are compared for their kind and references only. Matched by EntryMatches.
std::span<const std::string_view> MachineEntries();
bool FromTheMachine(const host::Entry& e);

// A value as a record shows it.
std::string RecordValue(const host::Host& h, const host::Value& v);

class Recorder {
 public:
  // Writes to `file` (not owned), the header with `seed` first.
  Recorder(std::FILE* file, std::uint64_t seed);

  // Notes the receiver and arguments as drawn, just before the call (the engine's drawn hook).
  void Drawn(const host::Host& h, const host::Entry& e, std::span<const host::Value> args,
             const host::Value& receiver);
  // Notes the result and the receiver and arguments after the call, while they are alive (the
  // engine's model hook, before the accounting drops the test's references).
  void Returned(const host::Host& h, const host::Entry& e, std::span<const host::Value> args,
                const host::Value& receiver, const host::Value& result);
  // Writes the call's line: what was noted, if the call was made, and its faults.
  void Write(std::uint64_t call, const host::Entry& e, const host::CallOutcome& outcome);

 private:
  std::FILE* file_;
  std::string arguments_, result_, after_;
  bool drawn_ = false, returned_ = false;
};

// `hooks` with a recorder's two added: the call's draws noted before it, its result and
// arguments after (ahead of the model `hooks` has).
host::EngineHooks Recording(host::EngineHooks hooks, const host::Host& h, Recorder& recorder);

}  // namespace soak
