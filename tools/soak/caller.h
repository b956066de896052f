// The soak's caller and checker: makes one call of a target with arguments drawn at random,
// as the host would make it, then checks the host's accounting and the call's own limits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw.h"
#include "host/standin_host.h"
#include "targets.h"

namespace soak {

class Caller {
 public:
  Caller(host::Host& h, std::uint64_t seed);

  // Makes the call; returns "" or what went wrong: the host's faults, a refused call, a
  // Delay that waited too long.
  std::string Call(const Target& t);

  // The last call's receiver and arguments, for a report.
  const std::string& Arguments() const { return args_; }

  // The draws start afresh from `seed`: the next call gets the same arguments as the last
  // one that followed this seed.
  void Reseed(std::uint64_t seed) { draw_ = Draw(seed); }

 private:
  std::string CallUnchecked(const Target& t);

  host::Value Receiver(const std::string& cls);
  host::Value Argument(const std::string& method, const std::string& type);
  host::Value String();
  host::Value FolderItem();
  host::Value AnyObject();
  int Refs();
  host::Value Remember(host::Value v);
  // Whether the call's result stays small: a dump or a block of many megabytes is skipped.
  bool Acceptable(const std::string& method, const std::vector<host::Value>& args) const;
  void Note(const std::string& name, const host::Value& v);
  std::string Show(const host::Value& v) const;

  Draw& d() { return draw_; }

  host::Host& host_;
  Draw draw_;
  std::string instanceClass_;
  std::string args_;
  std::vector<host::Value> made_;
};

}  // namespace soak
