// The string and memory block methods and the hex dump, modelled from their contracts: bytes
// copied as they are, lengths cut to the source, nil for every empty string result, the
// arguments only read (SetStringEncoding alone changes its string's code).
#include <algorithm>
#include <cstdint>

#include "reference/hex_dump.h"
#include "reference/model_families.h"

namespace korrin::reference::models {

namespace {

// Larger blocks, dumps and digit streams than this are left unmodelled: the model would build
// them in full.
constexpr uint64_t kLargestModelled = uint64_t{1} << 22;

// A new string of `bytes` with `encoding`; nil when empty.
Expected StringResult(std::string bytes, int32_t encoding) {
  if (bytes.empty()) return {ModelNil{}};
  return {ModelString{std::move(bytes), encoding}};
}

Expected BlockResult(std::string bytes) { return {ModelBlock{std::move(bytes)}}; }

std::optional<Expected> StringToMemoryBlock(std::vector<ModelValue>& a) {
  const ModelString* s = StringAt(a, 0);
  if (s == nullptr) return Expected{ModelNil{}};
  return BlockResult(s->bytes);  // exactly as long as the string, no 0 appended
}

std::optional<Expected> MemoryBlockToString(std::vector<ModelValue>& a) {
  const ModelBlock* m = BlockAt(a, 0);
  if (m == nullptr) return Expected{ModelNil{}};
  return StringResult(m->bytes, 0);
}

std::optional<Expected> MemoryBlockToStringWithLength(std::vector<ModelValue>& a) {
  const ModelBlock* m = BlockAt(a, 0);
  const int32_t len = IntegerAt(a, 1);
  if (m == nullptr || len <= 0) return Expected{ModelNil{}};
  // A length past the block gives the whole block, never more.
  const std::size_t taken = std::min(m->bytes.size(), static_cast<std::size_t>(len));
  return StringResult(m->bytes.substr(0, taken), 0);
}

std::optional<Expected> CloneString(std::vector<ModelValue>& a) {
  const ModelString* s = StringAt(a, 0);
  if (s == nullptr) return Expected{ModelNil{}};
  return StringResult(s->bytes, s->encoding);
}

std::optional<Expected> CloneMemoryBlock(std::vector<ModelValue>& a) {
  const ModelBlock* m = BlockAt(a, 0);
  if (m == nullptr) return Expected{ModelNil{}};
  return BlockResult(m->bytes);
}

std::optional<Expected> CloneMemoryBlockWithLength(std::vector<ModelValue>& a) {
  const ModelBlock* m = BlockAt(a, 0);
  const int32_t len = IntegerAt(a, 1);
  if (m == nullptr || len < 0) return Expected{ModelNil{}};
  if (static_cast<uint64_t>(len) > kLargestModelled) return std::nullopt;
  // The first len bytes of the source, then zeros where it is shorter.
  std::string bytes(static_cast<std::size_t>(len), '\0');
  std::copy_n(m->bytes.begin(), std::min(bytes.size(), m->bytes.size()), bytes.begin());
  return BlockResult(std::move(bytes));
}

std::optional<Expected> GetStringEncoding(std::vector<ModelValue>& a) {
  const ModelString* s = StringAt(a, 0);
  if (s == nullptr) return std::nullopt;  // the host's answer for nil
  return Expected{s->encoding};
}

std::optional<Expected> SetStringEncoding(std::vector<ModelValue>& a) {
  auto* s = std::get_if<ModelString>(&a[0]);
  if (s == nullptr) return std::nullopt;  // what the host does with nil
  s->encoding = IntegerAt(a, 1);          // the string itself, its bytes as they were
  return Expected{ModelNil{}};
}

// The lock counts read the host's reference count, which no model value carries: nil alone.
std::optional<Expected> LockCount(std::vector<ModelValue>& a) {
  if (!std::holds_alternative<ModelNil>(a[0])) return std::nullopt;
  return Expected{int32_t{0}};
}

std::string_view TextAt(const std::vector<ModelValue>& a, std::size_t i) {
  const ModelString* s = StringAt(a, i);
  return s == nullptr ? std::string_view() : std::string_view(s->bytes);  // nil reads as empty
}

std::optional<Expected> Hexstring(std::vector<ModelValue>& a) {
  const ModelString* input = StringAt(a, 0);
  const int32_t hexlen = IntegerAt(a, 1), linelen = IntegerAt(a, 2);
  if (input == nullptr || input->bytes.empty() || hexlen <= 0 || linelen <= 0) {
    return Expected{ModelNil{}};
  }
  const ReferenceHexDumpArgs layout{input->bytes, hexlen,       linelen,     TextAt(a, 3),
                                    TextAt(a, 4), TextAt(a, 5), TextAt(a, 6)};
  const uint64_t length = ReferenceHexDumpLength(layout);
  if (length > uint64_t{INT32_MAX}) return Expected{ModelNil{}};  // longer than a host string
  // The reference builds the digits and a full line of filler copies before the lines.
  const uint64_t filler = std::max<std::size_t>(layout.filler.size(), 1);
  const uint64_t stream =
      2 * uint64_t{input->bytes.size()} +
      uint64_t{static_cast<uint32_t>(hexlen)} * uint64_t{static_cast<uint32_t>(linelen)} * filler;
  if (length > kLargestModelled || stream > kLargestModelled) return std::nullopt;
  const std::optional<std::string> dump = ReferenceHexDump(layout);
  if (!dump) return Expected{ModelNil{}};
  // The result ends at the dump's first 0 byte.
  return StringResult(dump->substr(0, dump->find('\0')), 0);
}

constexpr ModelRow kRows[] = {
    {"StringToMemoryBlock(s as string) as memoryblock", &StringToMemoryBlock},
    {"MemoryBlockToString(s as memoryblock) as string", &MemoryBlockToString},
    {"MemoryBlockToString(s as memoryblock,len as integer) as string",
     &MemoryBlockToStringWithLength},
    {"CloneString(s as string) as string", &CloneString},
    {"CloneMemoryBlock(s as memoryblock) as memoryblock", &CloneMemoryBlock},
    {"CloneMemoryBlock(s as memoryblock,len as integer) as memoryblock",
     &CloneMemoryBlockWithLength},
    {"GetStringEncoding(s as string) as integer", &GetStringEncoding},
    {"SetStringEncoding(s as string, encoding as integer)", &SetStringEncoding},
    {"GetStringLockCount(s as string) as integer", &LockCount},
    {"GetPictureLockCount(pic as picture) as integer", &LockCount},
    {"GetMemoryBlockLockCount(mem as memoryblock) as integer", &LockCount},
    {"Hexstring(input as string, hexlen as integer, linelen as integer, linestart as string, "
     "lineend as string, spacer as string,filler as string) as string",
     &Hexstring},
};

}  // namespace

std::span<const ModelRow> CopyModels() { return kRows; }

}  // namespace korrin::reference::models
