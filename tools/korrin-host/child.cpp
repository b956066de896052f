#include "child.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#if defined(_WIN32)
#include <windows.h>

#include "host/loader.h"
#include "host/text.h"
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tool {

struct Child::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> lines;
  std::string partial;
  bool ended = false;
  bool started = false;
  bool waited = false;
  int code = 0;
  std::thread reader;
#if defined(_WIN32)
  HANDLE process = nullptr;
  HANDLE output = nullptr;
#else
  pid_t pid = -1;
  int output = -1;
#endif

  // Called by the reader with each piece the child wrote; an empty one at its end.
  void Take(const char* bytes, std::size_t n) {
    std::lock_guard<std::mutex> lock(mutex);
    if (n == 0) {
      if (!partial.empty()) lines.push_back(std::move(partial));
      ended = true;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (bytes[i] == '\n') {
        if (!partial.empty() && partial.back() == '\r') partial.pop_back();
        lines.push_back(std::move(partial));
        partial.clear();
      } else {
        partial += bytes[i];
      }
    }
    changed.notify_all();
  }

  void Read() {
    char buffer[4096];
    for (;;) {
#if defined(_WIN32)
      DWORD n = 0;
      if (!ReadFile(output, buffer, sizeof buffer, &n, nullptr) || n == 0) break;
#else
      const ssize_t n = read(output, buffer, sizeof buffer);
      if (n <= 0) break;
#endif
      Take(buffer, static_cast<std::size_t>(n));
    }
    Take(nullptr, 0);
  }
};

Child::Child() : state_(std::make_unique<State>()) {}

Child::~Child() {
  if (state_->started) {
    Kill();
    Wait();
  }
}

bool Child::Start(const std::vector<std::string>& args, std::string* why) {
  State& s = *state_;
#if defined(_WIN32)
  wchar_t self[32768];
  const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
  if (length == 0 || length >= 32768) {
    *why = "korrin-host cannot find its own file";
    return false;
  }
  std::string line = host::CommandLineWord(host::Utf8FromWide(self));
  for (const std::string& a : args) line += ' ' + host::CommandLineWord(a);
  std::wstring command = host::WideFromUtf8(line);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) {
    *why = "korrin-host cannot make a pipe (Windows error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write;
  startup.hStdError = write;
  PROCESS_INFORMATION info = {};
  const BOOL ok = CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &startup, &info);
  CloseHandle(write);
  if (!ok) {
    *why = "korrin-host cannot start itself (Windows error " + std::to_string(GetLastError()) + ")";
    CloseHandle(read);
    return false;
  }
  CloseHandle(info.hThread);
  s.process = info.hProcess;
  s.output = read;
#else
  int fds[2];
  if (pipe(fds) != 0) {
    *why = "korrin-host cannot make a pipe";
    return false;
  }
  std::vector<std::string> words = {"korrin-host"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    *why = "korrin-host cannot start itself";
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  close(fds[1]);
  s.pid = pid;
  s.output = fds[0];
#endif
  s.started = true;
  s.reader = std::thread([&s] { s.Read(); });
  return true;
}

Child::Next Child::NextLine(std::string& line, std::chrono::milliseconds wait) {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  s.changed.wait_for(lock, wait, [&] { return !s.lines.empty() || s.ended; });
  if (!s.lines.empty()) {
    line = std::move(s.lines.front());
    s.lines.pop_front();
    return Next::Line;
  }
  return s.ended ? Next::Ended : Next::Silent;
}

void Child::Kill() {
  State& s = *state_;
  if (!s.started || s.waited) return;
#if defined(_WIN32)
  TerminateProcess(s.process, 9);
#else
  kill(s.pid, SIGKILL);
#endif
}

int Child::Wait() {
  State& s = *state_;
  if (!s.started || s.waited) return s.code;
#if defined(_WIN32)
  WaitForSingleObject(s.process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(s.process, &code);
  s.code = static_cast<int>(code);
  CloseHandle(s.process);
#else
  int status = 0;
  waitpid(s.pid, &status, 0);
  s.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
#endif
  if (s.reader.joinable()) s.reader.join();
#if defined(_WIN32)
  CloseHandle(s.output);
#else
  close(s.output);
#endif
  s.waited = true;
  return s.code;
}

}  // namespace tool
