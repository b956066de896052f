#include "core/host_strings.h"

#include <cstring>

#include "core/services.h"

namespace korrin {

namespace {

// Word indices of a host string record.
constexpr unsigned kStorageWord = 1;  // address of the storage; text from its second byte
constexpr unsigned kLengthWord = 3;   // length of the text in bytes

template <class T>
T ReadWord(HostObject object, unsigned word) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(object) + word * kWordSize, sizeof value);
  return value;
}

constexpr char kEmptyText[1] = {'\0'};

// Builds a string and stamps it; the one place both builders meet the host.
HostString BuildStamped(const char* bytes, int32_t length, int32_t encoding) {
  HostString string = services::REALBuildString(bytes, length);
  if (string != nullptr) services::REALSetStringEncoding(string, encoding);
  return string;
}

}  // namespace

int32_t HostReferenceCount(HostObject object) { return ReadWord<int32_t>(object, 0); }

int32_t HostStringLength(HostString string) {
  return string == nullptr ? 0 : ReadWord<int32_t>(string, kLengthWord);
}

const char* HostStringText(HostString string) {
  if (string == nullptr) return kEmptyText;
  return ReadWord<const char*>(string, kStorageWord) + 1;
}

HostString MakeHostString(const char* text, int32_t encoding) {
  if (text == nullptr || text[0] == '\0') return nullptr;
  const size_t count = std::strlen(text);
  if (count > static_cast<size_t>(INT32_MAX)) return nullptr;
  return BuildStamped(text, static_cast<int32_t>(count), encoding);
}

HostString MakeHostStringFromBytes(const void* bytes, int32_t length, int32_t encoding) {
  if (bytes == nullptr || length <= 0) return nullptr;
  return BuildStamped(static_cast<const char*>(bytes), length, encoding);
}

}  // namespace korrin
