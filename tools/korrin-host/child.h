// korrin-host started again as a child process, so that a plug-in that crashes or hangs takes
// only the child with it: on Windows CreateProcessW of the program's own file, natively fork
// and exec. The child's stdout and stderr come back as one stream of lines, as they are written.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tool {

class Child {
 public:
  Child();
  ~Child();  // a child still running is killed
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Starts this program with `args` (UTF-8 words after the program's name).
  bool Start(const std::vector<std::string>& args, std::string* why);

  enum class Next { Line, Silent, Ended };
  // The next line the child wrote (without its end), waiting at most `wait`: Silent when it
  // wrote none in that time, Ended when it closed its output (it ended) and every line was read.
  Next NextLine(std::string& line, std::chrono::milliseconds wait);

  void Kill();
  // Waits for the child's end: its exit code (natively 128 + the signal that ended it).
  int Wait();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tool
