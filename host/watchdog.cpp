#include "watchdog.h"

#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#endif

namespace host {
namespace {

// How often the watchdog looks: a hang is reported at most this much after its limit.
constexpr std::chrono::milliseconds kTick{20};

using Clock = std::chrono::steady_clock;

#if !defined(_WIN32)
// Set when a thread stopped in Park may go on: its call returned just as it was stopped.
std::atomic<bool> resume{false};

// The stopped thread waits here, in its signal handler, until the process ends (or it may go on).
void Park(int) {
  while (!resume.load()) {
    const timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
}
#endif

}  // namespace

struct Watchdog::State {
  std::function<void()> onTimeout;
  std::atomic<bool> armed{false};
  std::atomic<bool> stop{false};
  std::atomic<Clock::rep> since{0};  // when the armed call began
  std::thread thread;
#if defined(_WIN32)
  HANDLE caller = nullptr;
#else
  pthread_t caller{};
#endif

  void StopCaller() {
#if defined(_WIN32)
    SuspendThread(caller);
#else
    resume = false;
    pthread_kill(caller, SIGURG);
    usleep(20000);  // the handler parks it
#endif
  }

  void ResumeCaller() {
#if defined(_WIN32)
    ResumeThread(caller);
#else
    resume = true;
#endif
  }

  void Watch(std::chrono::milliseconds limit) {
    while (!stop.load(std::memory_order_relaxed)) {
      std::this_thread::sleep_for(kTick);
      if (!armed.load(std::memory_order_acquire)) continue;
      const Clock::time_point began{Clock::duration{since.load(std::memory_order_relaxed)}};
      if (Clock::now() - began < limit) continue;
      if (!armed.load(std::memory_order_acquire)) continue;
      StopCaller();
      // The call may have returned (and another begun) while the thread was being stopped.
      if (!armed.load(std::memory_order_acquire) ||
          since.load(std::memory_order_relaxed) != began.time_since_epoch().count()) {
        ResumeCaller();
        continue;
      }
      onTimeout();
    }
  }
};

Watchdog::Watchdog(std::chrono::milliseconds limit, std::function<void()> onTimeout)
    : limit_(limit), state_(std::make_unique<State>()) {
  state_->onTimeout = std::move(onTimeout);
#if defined(_WIN32)
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &state_->caller,
                  THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0);
#else
  state_->caller = pthread_self();
  struct sigaction action = {};
  action.sa_handler = &Park;
  sigaction(SIGURG, &action, nullptr);
#endif
  state_->thread = std::thread([this] { state_->Watch(limit_); });
}

Watchdog::~Watchdog() {
  state_->stop = true;
  state_->thread.join();
#if defined(_WIN32)
  CloseHandle(state_->caller);
#endif
}

void Watchdog::Arm() {
  state_->since.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
  state_->armed.store(true, std::memory_order_release);
}

void Watchdog::Disarm() { state_->armed.store(false, std::memory_order_release); }

}  // namespace host
