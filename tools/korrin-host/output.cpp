/*
 * Writes the tool's text to its two streams and builds the failures a command throws. Out and Err
 * both end in WriteBytes, the one place that tells a console from a file or pipe. Err flushes
 * stdout before it writes, so a message follows the results printed before it.
 */
#include "output.h"

#include <algorithm>

#include "host/text.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

#include "host/loader.h"
#endif

namespace tool {

Failure UsageError(std::string message) { return Failure{kExitUsage, std::move(message), true}; }
Failure BadInput(std::string message) { return Failure{kExitUsage, std::move(message), false}; }

void WriteBytes(std::FILE* stream, std::string_view text) {
#if defined(_WIN32)
  // A console shows characters, not bytes: it is handed UTF-16.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    // WriteConsoleW goes round the stdio buffer, so text still waiting there has to leave first or
    // it would appear too late.
    std::fflush(stream);
    const std::wstring wide = host::WideFromUtf8(text);
    for (std::size_t at = 0; at < wide.size();) {
      DWORD written = 0;
      // At most 16384 UTF-16 units a call: 20000 go as 16384, then 3616.
      const DWORD n = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 1 << 14));
      if (!WriteConsoleW(handle, wide.data() + at, n, &written, nullptr) || written == 0) return;
      at += written;
    }
    return;
  }
#endif
  std::fwrite(text.data(), 1, text.size(), stream);
}

void Out(const std::string& line) {
  WriteBytes(stdout, line);
  WriteBytes(stdout, "\n");
}

void Err(const std::string& line) {
  std::fflush(stdout);
  // Every line of a message carries the prefix, the lines after its first too.
  std::string text;
  // With <= an empty message still gives one prefixed line; "a\nb" gives two.
  for (std::size_t at = 0; at <= line.size();) {
    std::size_t end = line.find('\n', at);
    if (end == std::string::npos) end = line.size();
    text += "korrin-host: ";
    text.append(line, at, end - at);
    text += '\n';
    at = end + 1;
  }
  WriteBytes(stderr, text);
}

void Flush() {
  std::fflush(stdout);
  std::fflush(stderr);
}

std::string QuotedWord(std::string_view word) {
  std::string out = "'";
  host::AppendEscaped(out, word);
  out += '\'';
  return out;
}

bool ReportFaults(const std::vector<std::string>& faults) {
  for (const std::string& f : faults) Err("fault: " + f);
  return !faults.empty();
}

}  // namespace tool
