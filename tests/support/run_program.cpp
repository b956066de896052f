/*
 * Starts another program as a separate process, waits for it to end, and hands back its exit code
 * with what it wrote to stdout and stderr. RunProgram and RunProgramKeepingTail both go through
 * RunWithTail, which is written once for Windows and once for POSIX systems. Either version sends
 * the child's two streams to fresh scratch files, waits, and then lets TakeOutput read them into
 * the ProgramRun and remove them. With files instead of pipes, a child that prints a lot can't
 * block on a full pipe while the parent waits.
 */
#include "tests/support/run_program.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/loader.h"
#include "host/text.h"
#include "tests/support/utf8_path.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace host {

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written. A file that can't be opened gives an empty string.
std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ReadTail(const fs::path& file, std::uintmax_t size, std::size_t tail) {
  std::ifstream in(file, std::ios::binary);
  // With size 1000 and tail 300 the read starts at 700; with size 200 it starts at 0. The
  // comparison comes first because the unsigned subtraction would wrap.
  const std::uintmax_t start = size > tail ? size - tail : 0;
  in.seekg(static_cast<std::streamoff>(start));
  std::string out(host::WidthCast<std::size_t>(size - start), '\0');
  in.read(out.data(), static_cast<std::streamsize>(out.size()));
  return out;
}

// Stands for no limit: TakeOutput compares `tail` with it and then reads the file whole.
constexpr std::size_t kWhole = static_cast<std::size_t>(-1);

// Moves what the finished program wrote into `run` (of stdout the last `tail` bytes), and
// removes the files it wrote to.
void TakeOutput(const fs::path& outFile, const fs::path& errFile, ProgramRun& run,
                std::size_t tail) {
  std::error_code ec;
  run.outBytes = fs::file_size(outFile, ec);
  // On failure file_size gives the largest value, which must not reach ReadTail as a buffer size.
  if (ec) run.outBytes = 0;
  run.out = tail == kWhole ? ReadWhole(outFile) : ReadTail(outFile, run.outBytes, tail);
  run.err = ReadWhole(errFile);
  fs::remove(outFile);
  fs::remove(errFile);
}

}  // namespace

// Splits at '\n': "a\n\nb\n" gives "a", "" and "b", with no extra line for the last newline, and
// empty output gives no lines.
std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

fs::path ScratchFile(const std::string& name) {
#if defined(_WIN32)
  const unsigned long process = GetCurrentProcessId();
#else
  const long process = static_cast<long>(getpid());
#endif
  // The process id, and when this process first asked, tell this run from every other.
  static const long long started =
      std::chrono::system_clock::now().time_since_epoch() / std::chrono::microseconds(1);
  static int serial = 0;
  return fs::temp_directory_path() / (std::to_string(process) + "_" + std::to_string(started) +
                                      "_" + std::to_string(serial++) + "_" + name);
}

#if defined(_WIN32)

std::string ProgramFolder() {
  std::wstring self(MAX_PATH, L'\0');
  DWORD n = 0;
  // A path that doesn't fit fills the buffer and returns its full size, so the buffer doubles
  // until the result is shorter.
  while ((n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) ==
         self.size())
    self.resize(2 * self.size());
  self.resize(n);
  return Utf8(fs::path(self).parent_path());
}

ProgramRun RunWithTail(const std::string& program, const std::vector<std::string>& args,
                       const std::string& folder, std::size_t tail) {
  std::string line = CommandLineWord(program);
  for (const std::string& a : args) {
    line += ' ';
    line += CommandLineWord(a);
  }
  const fs::path outFile = ScratchFile("out.txt"), errFile = ScratchFile("err.txt");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  // The program's own children inherit these handles too, and may outlive it (Wine starts its
  // desktop process from the first program that needs one): shared for deletion, the files
  // can still be removed once the program has ended.
  auto open = [&](const fs::path& p) {
    return CreateFileW(p.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE out = open(outFile), err = open(errFile);
  STARTUPINFOW start = {};
  start.cb = sizeof start;
  // With this flag the child takes all three handles from `start`, so stdin has to be passed on as
  // well.
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = out;
  start.hStdError = err;
  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, so it gets a buffer of its own that isn't
  // const.
  std::wstring mutableLine = host::WideFromUtf8(line);
  const std::wstring wideProgram = host::WideFromUtf8(program),
                     wideFolder = host::WideFromUtf8(folder);
  ProgramRun run;
  run.started =
      CreateProcessW(wideProgram.c_str(), mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     folder.empty() ? nullptr : wideFolder.c_str(), &start, &process) != 0;
  if (run.started) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    // A crash code above the int range comes out negative: 0xC0000005 becomes -1073741819.
    run.code = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    run.failure =
        "cannot start " + program + " (Windows error " + std::to_string(GetLastError()) + ")";
  }
  // The parent lets go of its own handles before TakeOutput reads and removes the files.
  CloseHandle(out);
  CloseHandle(err);
  TakeOutput(outFile, errFile, run, tail);
  return run;
}

#else

std::string ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path().string(); }

ProgramRun RunWithTail(const std::string& program, const std::vector<std::string>& args,
                       const std::string& folder, std::size_t tail) {
  // The pointers lead into `program` and `args`, which outlive the spawn; the null pushed last
  // ends the list.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const fs::path outFile = ScratchFile("out.txt"), errFile = ScratchFile("err.txt");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in order in the child, so both files are opened before the folder changes, and
  // a relative temporary path still counts from the parent's folder.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
  ProgramRun run;
  pid_t pid = 0;
  // posix_spawn returns the error number itself, 0 for success, and doesn't search PATH.
  run.started = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) == 0;
  if (run.started) {
    int status = 0;
    waitpid(pid, &status, 0);
    // Exit code 3 stays 3, while an end by signal 11 gives 128 + 11 = 139, as shells report it.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    run.failure = "cannot start " + program;
  }
  posix_spawn_file_actions_destroy(&files);
  // This runs after a failed start too: a file that was never created reads as empty, and removing
  // it is no error.
  TakeOutput(outFile, errFile, run, tail);
  return run;
}

#endif

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder) {
  return RunWithTail(program, args, folder, kWhole);
}

ProgramRun RunProgramKeepingTail(const std::string& program, const std::vector<std::string>& args,
                                 std::size_t tail) {
  return RunWithTail(program, args, "", tail);
}

std::string BuiltFile(const char* name) {
#if defined(_WIN32)
  return Utf8(Utf8Path(ProgramFolder()) / name);
#else
  return name;
#endif
}

}  // namespace host
