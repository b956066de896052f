// A watchdog over the calls of one thread: armed before the plug-in runs, disarmed when it
// returns. A call that is still running when the limit has passed is stopped where it is (the
// thread suspended, so that nothing it holds changes any more) and reported; the report ends
// the process, since a call that never returned leaves nothing to go on with.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace host {

class Watchdog {
 public:
  // `onTimeout` runs on the watchdog's own thread, once the thread that made the watchdog is
  // stopped; it writes the report and ends the process (it must not return).
  Watchdog(std::chrono::milliseconds limit, std::function<void()> onTimeout);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void Arm();     // the call begins now
  void Disarm();  // it returned
  std::chrono::milliseconds Limit() const { return limit_; }

  struct State;

 private:
  std::chrono::milliseconds limit_;
  std::unique_ptr<State> state_;
};

}  // namespace host
