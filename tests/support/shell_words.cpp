/*
 * Splits a command line into words in one pass over its characters, then moves the leading
 * NAME=VALUE words into the command's environment. A word grows across plain, quoted and escaped
 * pieces and ends at an unquoted space or tab. ParseCommand gives up with nothing as soon as it
 * meets a character that needs more of the shell, or a quote left open.
 */
#include "tests/support/shell_words.h"

namespace host::shell {
namespace {

// A shell variable's name: a letter or an underscore, then letters, digits and underscores.
bool IsName(std::string_view text) {
  if (text.empty() || (text.front() >= '0' && text.front() <= '9')) return false;
  for (const char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

}  // namespace

std::optional<Command> ParseCommand(std::string_view line) {
  struct Word {
    std::string text;
    std::size_t unquotedPrefix = 0;  // how many leading characters came unquoted
  };
  std::vector<Word> words;
  // Empty between words. A quote opens a word even with nothing inside, so '' yields an empty
  // argument.
  std::optional<Word> word;
  bool quotedSoFar = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      if (word) words.push_back(*word);
      word.reset();
      quotedSoFar = false;
      continue;
    }
    if (!word) word = Word{};
    if (c == '\'') {
      const std::size_t end = line.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      word->text += line.substr(i + 1, end - i - 1);
      i = end;
      quotedSoFar = true;
    } else if (c == '"') {
      std::size_t j = i + 1;
      for (; j < line.size() && line[j] != '"'; ++j) {
        if (line[j] == '$' || line[j] == '`') return std::nullopt;
        // Within double quotes a backslash escapes just these four characters; before another one
        // it stays in the text.
        if (line[j] == '\\' && j + 1 < line.size() &&
            std::string_view("\\\"$`").find(line[j + 1]) != std::string_view::npos) {
          ++j;
        }
        word->text += line[j];
      }
      if (j == line.size()) return std::nullopt;
      i = j;
      quotedSoFar = true;
    } else if (c == '\\') {
      if (i + 1 == line.size()) return std::nullopt;
      word->text += line[++i];
      quotedSoFar = true;
    } else {
      if (std::string_view("|&;<>()$`*?[").find(c) != std::string_view::npos) return std::nullopt;
      // These two are special only where a word starts, so a#b passes as plain text.
      if ((c == '#' || c == '~') && word->text.empty()) return std::nullopt;
      word->text += c;
      if (!quotedSoFar) word->unquotedPrefix = word->text.size();
    }
  }
  if (word) words.push_back(*word);

  Command command;
  std::size_t first = 0;
  for (; first < words.size(); ++first) {
    const Word& w = words[first];
    const std::size_t equals = w.text.find('=');
    // The name and its '=' must be unquoted: FOO="a b" has '=' at 3 and a prefix of 4, an
    // assignment; 'FOO'=bar has a prefix of 0, so it and all that follows are ordinary words.
    if (equals == std::string::npos || equals >= w.unquotedPrefix) break;
    if (!IsName(std::string_view(w.text).substr(0, equals))) break;
    command.environment.emplace_back(w.text.substr(0, equals), w.text.substr(equals + 1));
  }
  for (; first < words.size(); ++first) command.words.push_back(words[first].text);
  return command;
}

}  // namespace host::shell
