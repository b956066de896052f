// Memory a plug-in points the host to, asked of the operating system before the host touches
// it: a record, a name or a list at an address that isn't readable memory is the plug-in's
// fault, never a crash of the host reading it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "words.h"

namespace host {

// Whether the `size` bytes at `at` can be read (or written) without a fault. 0 bytes always
// can; a range that wraps around the address space never can.
bool IsReadable(Address at, std::size_t size);
bool IsWritable(Address at, std::size_t size);

// The NUL-terminated text at `at`, read no further than readable memory goes and at most `max`
// bytes before the NUL. nullopt for a null address, unreadable memory (`*unreadable` then set,
// when given) or a text without a NUL within `max` bytes.
std::optional<std::string> ReadText(Address at, std::size_t max, bool* unreadable = nullptr);

}  // namespace host
