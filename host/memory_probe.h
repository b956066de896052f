// Memory a plug-in points the host to, asked of the operating system before the host touches
// it: a record, a name or a list at an address that isn't readable memory is the plug-in's
// fault, never a crash of the host reading it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "words.h"

namespace host {

// Whether the `size` bytes at `at` can be read (or written) without a fault. 0 bytes always
// can; a range that wraps around the address space never can. Memory is granted page by page,
// so a long range costs one probe a page, never a copy of its bytes.
bool IsReadable(Address at, std::size_t size);
bool IsWritable(Address at, std::size_t size);

// One stretch of memory in a batch; `ok` is filled in.
struct MemoryRange {
  Address at = 0;
  std::size_t size = 0;
  bool ok = false;
};

// Reads every range into `into` (their sizes back to back), in as few requests to the operating
// system as it takes, and marks each that could be read whole; the bytes of one that couldn't
// are left as they were. As IsReadable, range by range, but at the cost of one probe.
void ReadRanges(std::span<MemoryRange> ranges, char* into);
// Marks each range that can be written, as IsWritable would, in one batch.
void MarkWritable(std::span<MemoryRange> ranges);

// The NUL-terminated text at `at`, read no further than readable memory goes and at most `max`
// bytes before the NUL. nullopt for a null address, unreadable memory (`*unreadable` then set,
// when given) or a text without a NUL within `max` bytes.
std::optional<std::string> ReadText(Address at, std::size_t max, bool* unreadable = nullptr);

}  // namespace host
