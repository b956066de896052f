// A command line read as a POSIX shell reads it, for the plain words and quotes alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host::shell {

struct Command {
  std::vector<std::pair<std::string, std::string>> environment;  // NAME=VALUE words in front
  std::vector<std::string> words;
};

// The words a POSIX shell makes of `line`, with the assignments in front taken apart. Nothing
// for a line that uses more of the shell than plain words and quotes (expansions, redirections,
// pipes, globs, comments), so what is run from it is what the shell would run.
std::optional<Command> ParseCommand(std::string_view line);

}  // namespace host::shell
