// How an input of fuzz_methods names the method it calls: its first line, up to a line feed,
// is the target's name, and the bytes after it draw the arguments. The name is the declaration
// exactly as registered for a global method, and "CLASS.DECLARATION" for a method of a class or
// class extension, so a seed keeps its target when methods are added or rows move.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace korrin::fuzz {

// The longest name looked for; a line feed further in is an argument byte.
constexpr std::size_t kLongestTargetName = 256;

// The name under which an input reaches a method; `className` is "" for a global method.
inline std::string TargetName(const std::string& className, const std::string& declaration) {
  return className.empty() ? declaration : className + "." + declaration;
}

// An input's first line: the name it gives and where its argument bytes start.
struct NamedInput {
  std::string name;
  std::size_t body = 0;
};

// The first line of `data`, or nullopt when no line feed comes within kLongestTargetName bytes.
inline std::optional<NamedInput> FirstLine(const std::uint8_t* data, std::size_t size) {
  const std::size_t reach = size < kLongestTargetName ? size : kLongestTargetName;
  const void* end = reach == 0 ? nullptr : std::memchr(data, '\n', reach);
  if (end == nullptr) return std::nullopt;
  const std::size_t length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - data);
  return NamedInput{std::string(reinterpret_cast<const char*>(data), length), length + 1};
}

}  // namespace korrin::fuzz
