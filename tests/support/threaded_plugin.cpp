// A plug-in that breaks the host's rules of threads and lifetime: REALPluginMain starts a
// thread that, once the first call of Idle lets it go, builds a string and registers a method
// (on a thread other than the one that loaded the plug-in, after REALPluginMain returned);
// Enroll registers a method during its own call. For korrin-host's tests.
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <time.h>
#endif

#include "plugin_side.h"

namespace {

using plugin_side::Method;
using plugin_side::RegisterMethod;
using plugin_side::Resolver;
using plugin_side::Service;
using BuildString = void* (*)(const char*, std::int32_t);

RegisterMethod addMethod = nullptr;
BuildString buildString = nullptr;
std::atomic<bool> go{false}, done{false};

std::int32_t Late() { return 1; }
Method lateRow = {reinterpret_cast<const void*>(&Late), 0, "Late as integer"};
Method enrolledRow = {reinterpret_cast<const void*>(&Late), 0, "Enrolled as integer"};

void Pause() {
#if defined(_WIN32)
  Sleep(1);
#else
  const timespec ms = {0, 1000000};
  nanosleep(&ms, nullptr);
#endif
}

void Work() {
  while (!go.load()) Pause();
  buildString("late", 4);  // leaked, if the host built it
  addMethod(&lateRow);
  done.store(true);
}

#if defined(_WIN32)
DWORD WINAPI Worker(void*) {
  Work();
  return 0;
}
#else
void* Worker(void*) {
  Work();
  return nullptr;
}
#endif

// Lets the thread go, then waits for it (at most `ms` milliseconds).
void Idle(std::int32_t ms) {
  go.store(true);
  for (std::int32_t waited = 0; waited < ms && !done.load(); ++waited) Pause();
}

void Enroll() { addMethod(&enrolledRow); }

Method methods[] = {
    {reinterpret_cast<const void*>(&Idle), 0, "Idle(ms as integer)"},
    {reinterpret_cast<const void*>(&Enroll), 0, "Enroll"},
};

}  // namespace

EXPORT void REALPluginMain(Resolver resolve) {
  buildString = Service<BuildString>(resolve, "REALBuildString");
  addMethod = plugin_side::AnnounceAndRegister(resolve, methods);
#if defined(_WIN32)
  if (HANDLE thread = CreateThread(nullptr, 0, &Worker, nullptr, 0, nullptr)) CloseHandle(thread);
#else
  pthread_t thread;
  if (pthread_create(&thread, nullptr, &Worker, nullptr) == 0) pthread_detach(thread);
#endif
}
