/*
 * Loads a plug-in library, finds its REALPluginMain, and explains a failure in words the user can
 * act on. It also gives the address range of a loaded image and the name of the symbol nearest to
 * an address. _WIN32 chooses between a Windows half and one built on dlopen. MayBePlugin looks at
 * the file without running its code, ExactPath turns the path into one the loader takes literally,
 * and OpenPlugin hands its path to the loader as given, so a caller who wants exactly that file
 * converts it first. A library OpenPlugin returns stays loaded until ClosePlugin.
 */
#include "loader.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <fstream>
#endif

namespace host {

namespace {

// A symbol's name as its source reads; a C++ one demangled.
std::string Demangled(const std::string& name) {
  int status = 0;
  // Null comes back for a name that isn't a mangled C++ one, such as REALPluginMain, which then
  // stands as it is. The buffer comes from malloc, so it is copied and handed to free, not delete.
  char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  if (!plain) return name;
  std::string out = plain;
  std::free(plain);
  return out;
}

// The offset counts from the symbol's start. A large one suggests that the address lies in some
// later function the table doesn't name.
std::string SymbolText(const std::string& name, Address offset, const char* source) {
  return Demangled(name) + "+" + Hex(offset) + " (the nearest symbol in its " + source + ")";
}

}  // namespace

// An empty path is shown as a pair of quotes, so that a message doesn't read "cannot load : ".
std::string ShownPath(const std::string& path) { return path.empty() ? "\"\"" : path; }

std::string LoadErrorText(unsigned long code) {
  // The codes LoadLibrary gives for a file that is there but won't load.
  static constexpr struct {
    unsigned long code;
    const char* words;
  } kKnown[] = {
      {1114, "its initialisation failed (DllMain returned false)"},
      {126, "a DLL it needs is missing"},
      {127, "a function it imports is missing from a DLL it needs"},
      {193, "it is not a 32-bit Windows DLL"},
      {216, "it is not a 32-bit Windows DLL"},
      {2, "the system finds no such file"},
      // A path on another machine: the server or the share is not there or doesn't answer.
      {51, "the server named in the path can't be reached"},
      {53, "the network path can't be reached: no such server, or it doesn't answer"},
      {64, "the server named in the path stopped answering"},
      {66, "the network path can't be reached: no such server or share"},
      {67, "the share named in the path can't be found on its server"},
      {1203, "the network path can't be reached: no network provider knows it"},
      {1222, "the network path can't be reached: there is no network"},
      {1231, "the network path can't be reached: the network is unreachable"},
      {3, "the system finds no such folder"},
      {5, "access to it is denied"},
      {32, "another program holds it open"},
      {206, "the path is too long"},
  };
  // The number goes into both answers, so a code without words here can still be looked up. Code 5
  // gives "access to it is denied (Windows error 5)".
  const std::string number = "Windows error " + std::to_string(code);
  for (const auto& k : kKnown)
    if (k.code == code) return std::string(k.words) + " (" + number + ")";
  return "Windows refused to load it (" + number + ")";
}

#ifdef _WIN32

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// substr cuts the count to what is there, so a text shorter than the prefix compares unequal
// instead of being read past its end.
bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// \\?\ and \\.\ paths are absolute already; \\?\ ones go to the system as written, without
// the folding of '/', '.', '..' and a name's trailing dots that every other path gets.
bool IsDevicePath(std::wstring_view path) {
  // The length test comes first because it guards the four indexed reads after it.
  return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
         (path[2] == L'?' || path[2] == L'.') && IsSeparator(path[3]);
}
bool IsLiteral(std::wstring_view path) { return IsDevicePath(path) && path[2] == L'?'; }

bool HasExtension(std::wstring_view path) {
  // Just the last part of the path counts: C:\a.b\plug has no extension. A name ending in a bare
  // dot does have one here, so ExactName won't add a second.
  const std::size_t name = path.find_last_of(L"\\/");
  return path.substr(name == std::wstring_view::npos ? 0 : name + 1).find(L'.') !=
         std::wstring_view::npos;
}

// A name the folding changes: Windows drops its trailing dots and blanks.
bool EndsInDotOrBlank(std::wstring_view path) {
  return !path.empty() && (path.back() == L'.' || path.back() == L' ');
}

// GetFullPathNameW's answer: the folders resolved against the current one, '/' as '\'.
std::wstring FullPath(const std::wstring& path) {
  // Asked with no buffer, the call answers the size with the closing null; asked with one, the
  // length without it. For C:\a that is 5, then 4. An n of need or more means the answer grew in
  // between, and the path is returned as given.
  const DWORD need = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (need == 0) return path;
  std::wstring full(need, L'\0');
  const DWORD n = GetFullPathNameW(path.c_str(), need, full.data(), nullptr);
  if (n == 0 || n >= need) return path;
  full.resize(n);
  return full;
}

// Nothing is checked here, so `base` must be the start of an image the system has mapped. e_lfanew
// is the distance from there to the NT headers.
const IMAGE_NT_HEADERS* NtHeaders(Address base) {
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + static_cast<Address>(dos->e_lfanew));
}

AddressRange ModuleRange(HMODULE module) {
  if (!module) return {};
  // A loaded module's handle is the address its image starts at, so the headers can be read there
  // and SizeOfImage gives the end.
  const Address base = AddressOf(module);
  return {base, base + NtHeaders(base)->OptionalHeader.SizeOfImage};
}

// The file's bytes, at most `limit` of them; empty when it can't be read.
std::string FileHead(const std::wstring& path, std::size_t limit) {
  // Sharing for writing as well lets the file be opened while another program has it open to
  // write.
  const HANDLE in = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return {};
  // The buffer is allocated at full `limit` before reading, so callers bound it by the file's size
  // or a fixed cap. A failed read leaves `got` 0 and the result empty.
  std::string bytes(limit, '\0');
  DWORD got = 0;
  if (!ReadFile(in, bytes.data(), static_cast<DWORD>(limit), &got, nullptr)) got = 0;
  CloseHandle(in);
  bytes.resize(got);
  return bytes;
}

// Returns 0 when the system can't tell, which callers can't distinguish from an empty file.
std::uint64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

template <class T>
bool ReadAt(std::string_view bytes, std::uint64_t at, T* out) {
  // Comparing by subtraction, after the first test, keeps a huge `at` from wrapping round. With 64
  // bytes, a 4-byte read at 60 fits and one at 61 fails. memcpy is used because file offsets need
  // not be aligned for T.
  if (at > bytes.size() || bytes.size() - at < sizeof(T)) return false;
  std::memcpy(out, bytes.data() + at, sizeof(T));
  return true;
}

// A PE file's headers, as far as the file holds them.
struct ImageHeaders {
  // Stays 0 until a PE signature has been found; ImageProblem reads 0 as "not a PE image".
  std::uint64_t peAt = 0;
  IMAGE_FILE_HEADER file = {};
  std::vector<IMAGE_SECTION_HEADER> sections;
  // Filled for I386 images alone; for another machine it stays zero, and MissingImports then
  // reports nothing.
  IMAGE_DATA_DIRECTORY imports = {};
};

// Reads the headers of `bytes`; false (and `why`) where they are not there whole.
bool ReadHeaders(std::string_view bytes, ImageHeaders* image, std::string* why) {
  // What was read before a failure stays in `image`, and ImageProblem relies on that to name the
  // machine of a file cut short further on.
  std::uint32_t peAt = 0, signature = 0;
  // The four bytes at 0x3c are the DOS header's e_lfanew, the file offset of the PE signature.
  if (!ReadAt(bytes, 0x3c, &peAt) || !ReadAt(bytes, peAt, &signature) ||
      signature != IMAGE_NT_SIGNATURE) {
    *why = "no PE header";
    return false;
  }
  image->peAt = peAt;
  if (!ReadAt(bytes, peAt + 4, &image->file)) {
    *why = "its PE header is cut short";
    return false;
  }
  // The signature takes 4 bytes and the file header 20, so a signature at 0x80 puts the optional
  // header at 0x98.
  const std::uint64_t optionalAt = peAt + 4 + sizeof(IMAGE_FILE_HEADER);
  if (image->file.Machine == IMAGE_FILE_MACHINE_I386) {
    IMAGE_OPTIONAL_HEADER32 optional = {};
    if (!ReadAt(bytes, optionalAt, &optional)) {
      *why = "its optional header is cut short";
      return false;
    }
    // The header says how many directories it really has; an import entry beyond that count would
    // be other data.
    if (optional.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_IMPORT)
      image->imports = optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  }
  // The section table follows the optional header by the size the file states, not by the size of
  // the struct. With the header at 0x98 and a stated size of 0xE0, the table starts at 0x178.
  const std::uint64_t sectionsAt = optionalAt + image->file.SizeOfOptionalHeader;
  for (unsigned i = 0; i < image->file.NumberOfSections; ++i) {
    IMAGE_SECTION_HEADER section = {};
    if (!ReadAt(bytes, sectionsAt + i * sizeof section, &section)) {
      *why = "its section table is cut short";
      return false;
    }
    image->sections.push_back(section);
  }
  return true;
}

// Why Windows found the file no image it can load (error 193 and the like), said from its
// headers: another machine's DLL, or a 32-bit one cut short or damaged. Empty when the headers
// show nothing wrong.
std::string ImageProblem(const std::wstring& path) {
  const std::uint64_t size = FileSize(path);
  // The headers are looked for in the first 64 KB, so a large DLL isn't read whole just to word an
  // error.
  const std::string bytes =
      FileHead(path, static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 16)));
  ImageHeaders image;
  std::string why;
  const bool whole = ReadHeaders(bytes, &image, &why);
  if (image.peAt == 0) return {};  // not a PE image at all: the system's words say it
  // The file header is read whole or not at all, so a Machine of 0 here means the cut came before
  // it and the kind of DLL is unknown.
  if (!whole && image.file.Machine == 0)
    return "the file is truncated or damaged: it begins as a Windows DLL, but " + why + " (" +
           std::to_string(size) + " bytes)";
  // The machine is judged before the damage: a 64-bit DLL that is also cut short is reported as
  // 64-bit, since a whole copy wouldn't load either.
  if (image.file.Machine == IMAGE_FILE_MACHINE_AMD64)
    return "it is a 64-bit Windows DLL, not a 32-bit one";
  if (image.file.Machine != IMAGE_FILE_MACHINE_I386) {
    return "it is a DLL for another processor (machine " + Hex(image.file.Machine, 4) +
           "), not a 32-bit Windows DLL";
  }
  if (!whole)
    return "the file is truncated or damaged: it begins as a 32-bit Windows DLL, but " + why +
           " (" + std::to_string(size) + " bytes)";
  // Finds where the furthest section's data ends. A section at 0x400 of 0x200 bytes needs 1536
  // bytes, so a file of 1000 is truncated. The sum is taken in 64 bits because two 32-bit fields
  // could overflow.
  std::uint64_t end = 0;
  for (const IMAGE_SECTION_HEADER& section : image.sections)
    end = std::max<std::uint64_t>(end,
                                  std::uint64_t{section.PointerToRawData} + section.SizeOfRawData);
  if (end > size)
    return "the file is truncated: its sections need " + std::to_string(end) +
           " bytes, the file has " + std::to_string(size);
  return "the file is damaged: it begins as a 32-bit Windows DLL, but Windows can't map it";
}

// The file offset of an address of the image (an RVA), through its section table.
std::optional<std::uint64_t> FileOffset(const ImageHeaders& image, std::uint32_t rva) {
  // With a section at address 0x2000 whose data starts at file offset 0x600, RVA 0x2010 lies at
  // 0x610. The test uses SizeOfRawData because memory beyond it has no bytes in the file.
  for (const IMAGE_SECTION_HEADER& section : image.sections)
    if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.SizeOfRawData)
      return std::uint64_t{section.PointerToRawData} + (rva - section.VirtualAddress);
  return std::nullopt;
}

// The DLLs the file imports from that the system can't find, from its import table.
std::vector<std::string> MissingImports(const std::wstring& path) {
  const std::uint64_t size = FileSize(path);
  // The whole file is read into memory below, so one over 256 MB is passed over; OpenPlugin then
  // keeps its general words.
  if (size > (std::uint64_t{1} << 28)) return {};
  const std::string bytes = FileHead(path, static_cast<std::size_t>(size));
  ImageHeaders image;
  std::string why;
  std::vector<std::string> missing;
  if (!ReadHeaders(bytes, &image, &why) || image.imports.VirtualAddress == 0) return missing;
  std::optional<std::uint64_t> at = FileOffset(image, image.imports.VirtualAddress);
  // An entry with no name ends the table. The cap of 4096 bounds the work on a file whose table
  // has no such end.
  for (int i = 0; at && i < 4096; ++i, *at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    IMAGE_IMPORT_DESCRIPTOR entry = {};
    if (!ReadAt(bytes, *at, &entry) || entry.Name == 0) break;
    const std::optional<std::uint64_t> nameAt = FileOffset(image, entry.Name);
    if (!nameAt) continue;
    // find gives npos both for a name that starts past the end of the bytes and for one with no
    // closing null; either is skipped.
    const std::size_t end = bytes.find('\0', static_cast<std::size_t>(*nameAt));
    if (end == std::string::npos) continue;
    const std::string name =
        bytes.substr(static_cast<std::size_t>(*nameAt), end - static_cast<std::size_t>(*nameAt));
    const std::wstring wide = WideFromUtf8(name);
    // A DLL already in the process counts as found without a search.
    if (GetModuleHandleW(wide.c_str())) continue;
    // Opened as a data file, the DLL runs no DllMain and its own imports aren't resolved. So this
    // finds direct imports that are missing, not those a found DLL lacks in turn.
    HMODULE found = LoadLibraryExW(wide.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (found) {
      FreeLibrary(found);
      continue;
    }
    missing.push_back(name);
  }
  return missing;
}

// Needs the path as the user wrote it: in the result of LoadablePath the trailing dots are already
// folded away, and the hint about them would not appear.
std::string MissingFileText(std::wstring_view path, unsigned long error) {
  if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return LoadErrorText(error);
  if (!IsLiteral(path) && EndsInDotOrBlank(path))
    return "there is no such file (Windows drops the dots and blanks that end a name; a \\\\?\\ "
           "path keeps them)";
  return "there is no such file";
}

// The path as the system must be given it to reach exactly that file: absolute, long ones in
// the \\?\ form; paths in the \\?\ or \\.\ form already stay as they are.
std::wstring LoadablePath(const std::string& path) {
  std::wstring wide = WideFromUtf8(path);
  if (!IsDevicePath(wide)) {
    // Folding has to come before the prefix is added, because the system no longer resolves '..'
    // or '/' behind \\?\.
    wide = FullPath(wide);
    // Past MAX_PATH only the \\?\ form reaches the file; UNC paths take \\?\UNC\.
    if (wide.size() >= MAX_PATH && !IsDevicePath(wide)) {
      // A long \\server\share\x becomes \\?\UNC\server\share\x: substr(2) drops the two leading
      // backslashes that the prefix replaces.
      if (StartsWith(wide, L"\\\\"))
        wide = L"\\\\?\\UNC\\" + wide.substr(2);
      else
        wide = L"\\\\?\\" + wide;
    }
  }
  return wide;
}

// LoadLibraryW adds .dll to a name without an extension; a final dot stops it, so "plug." reaches
// the file plug and not plug.dll.
std::wstring ExactName(std::wstring path) {
  if (!HasExtension(path)) path += L'.';
  return path;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
  std::wstring out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the length of the sequence: 110 means two bytes, 1110 three,
    // 11110 four. A continuation byte in this place, or any other value, gives 0 and is treated as
    // not UTF-8.
    const int length = b < 0x80         ? 1
                       : (b >> 5) == 6  ? 2
                       : (b >> 4) == 14 ? 3
                       : (b >> 3) == 30 ? 4
                                        : 0;
    std::uint32_t c = length == 1   ? b
                      : length == 2 ? b & 0x1fu
                      : length == 3 ? b & 0x0fu
                                    : b & 0x07u;
    // The length is checked against the text before a continuation byte is read. For C3 A9, c
    // starts as 3 and becomes 3 << 6 | 0x29, which is 0xE9.
    bool whole = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      whole = (next >> 6) == 2;
      c = c << 6 | (next & 0x3fu);
    }
    if (!whole) {  // not UTF-8: the byte as the code point of its value, as Latin-1 reads it
      out += static_cast<wchar_t>(b);
      // Moves on by one byte only, so the bytes after a bad lead are each tried afresh as the
      // start of a character.
      ++i;
      continue;
    }
    // Beyond 16 bits a surrogate pair is needed. U+1F600 less 0x10000 is 0xF600, whose upper bits
    // give D83D and lower ten bits DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (c >> 10));
      out += static_cast<wchar_t>(0xDC00 + (c & 0x3ff));
    } else {
      out += static_cast<wchar_t>(c);
    }
    i += static_cast<std::size_t>(length);
  }
  return out;
}

std::string Utf8FromWide(std::wstring_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = static_cast<std::uint16_t>(text[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      const std::uint32_t low = static_cast<std::uint16_t>(text[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        // The reverse of the split in WideFromUtf8: D83D DE00 gives 0x10000 + 0xF400 + 0x200,
        // which is 0x1F600. The extra step of `i` passes over the low half.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      // A surrogate without its partner also lands here and is written as three bytes, which
      // WideFromUtf8 turns back into the same unit, so such a file name survives the round trip.
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
      out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3f));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

// `why` is written on each refusal without a null test, so it must point to a string; in
// OpenPlugin it may be null.
bool MayBePlugin(const std::string& path, std::string* why) {
  const std::wstring file = LoadablePath(path);
  const DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    *why = MissingFileText(WideFromUtf8(path), error);
    return false;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    *why = "it is a folder, not a plug-in";
    return false;
  }
  // The '.' that says "no extension" to LoadLibraryW would be part of the name in a \\?\ path.
  if (IsLiteral(file) && !HasExtension(file)) {
    *why =
        "Windows loads a file whose name has no extension only through a path without \\\\?\\ "
        "(in a \\\\?\\ path the '.' that says \"no extension\" would be part of the name); give "
        "the path without \\\\?\\, or name the file with an extension";
    return false;
  }
  const HANDLE in = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  char head[2] = {};
  DWORD got = 0;
  const bool read = in != INVALID_HANDLE_VALUE && ReadFile(in, head, sizeof head, &got, nullptr);
  // Taken before CloseHandle, which may change the last error. If the open failed, ReadFile wasn't
  // called and the code is that of CreateFileW.
  const DWORD error = GetLastError();
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  if (!read) {
    *why = "it can't be read: " + LoadErrorText(error);
    return false;
  }
  // An empty file is read successfully with 0 bytes, so the count has to be tested as well as the
  // letters.
  if (got != 2 || head[0] != 'M' || head[1] != 'Z') {
    *why = "the file is not a Windows DLL";
    return false;
  }
  return true;
}

std::string ExactPath(const std::string& path) {
  return Utf8FromWide(ExactName(LoadablePath(path)));
}

std::optional<LoadedLibrary> OpenPlugin(const std::string& path, std::string* why,
                                        const std::string& shown) {
  // `shown` is the name for messages, so that `path` can be an ExactPath result while the user
  // still sees what they typed.
  const std::string& name = shown.empty() ? path : shown;
  const std::wstring wide = WideFromUtf8(path);
  HMODULE library = LoadLibraryW(wide.c_str());
  if (!library) {
    // Read at once, because the calls made to word the message would overwrite it.
    const DWORD error = GetLastError();
    std::string words = LoadErrorText(error);
    if (error == ERROR_BAD_EXE_FORMAT || error == ERROR_BAD_FORMAT ||
        error == ERROR_INVALID_EXE_SIGNATURE) {
      if (const std::string problem = ImageProblem(wide); !problem.empty())
        words = problem + " (Windows error " + std::to_string(error) + ")";
    }
    // Error 126 doesn't name the DLL, so the import table is searched for it. If that finds none,
    // as when the lack is deeper down, the general words stay.
    if (error == ERROR_MOD_NOT_FOUND) {
      const std::vector<std::string> missing = MissingImports(wide);
      if (!missing.empty()) {
        words = std::string(missing.size() == 1 ? "a DLL it needs is missing: "
                                                : "DLLs it needs are missing: ");
        for (std::size_t i = 0; i < missing.size(); ++i) words += (i ? ", " : "") + missing[i];
        words += " (Windows error 126)";
      }
    }
    if (why) *why = "cannot load " + ShownPath(name) + ": " + words;
    return std::nullopt;
  }
  FARPROC entry = GetProcAddress(library, "REALPluginMain");
  if (!entry) {
    // The library did load, so its reference has to be given back before it is refused.
    FreeLibrary(library);
    if (why) *why = name + " exports no REALPluginMain: not a plug-in";
    return std::nullopt;
  }
  return LoadedLibrary{library, CodeAddress(entry)};
}

// Gives back the reference OpenPlugin took. Once the last one is gone the image is unmapped, and
// its entry address and ranges mean nothing.
void ClosePlugin(const LoadedLibrary& library) {
  FreeLibrary(static_cast<HMODULE>(library.handle));
}

AddressRange ImageRange(const LoadedLibrary& library) {
  return ModuleRange(static_cast<HMODULE>(library.handle));
}

// A null name stands for the program's own executable; the call takes no reference, so nothing has
// to be freed.
AddressRange ProgramImageRange() { return ModuleRange(GetModuleHandleW(nullptr)); }

std::string NearestSymbol(const std::string& file, const AddressRange& image, Address at) {
  if (!image.Contains(at)) return {};
  // Both searches below work with this offset and keep the highest start that isn't above it. With
  // functions at 0x1000 and 0x1400, offset 0x1410 gives the second plus 0x10.
  const Address offset = at - image.begin;
  std::string best;
  Address bestAt = 0;
  // The COFF symbol table, when the file keeps one (a build that was not stripped).
  const std::wstring path = WideFromUtf8(file);
  const std::uint64_t size = FileSize(path);
  ImageHeaders headers;
  std::string why;
  const std::string bytes =
      size < (std::uint64_t{1} << 28) ? FileHead(path, static_cast<std::size_t>(size)) : "";
  if (ReadHeaders(bytes, &headers, &why) && headers.file.PointerToSymbolTable != 0) {
    const std::uint64_t table = headers.file.PointerToSymbolTable;
    // The string table follows straight after the symbols of 18 bytes: ten of them from 0x800 put
    // it at 0x8B4.
    const std::uint64_t strings =
        table + std::uint64_t{headers.file.NumberOfSymbols} * IMAGE_SIZEOF_SYMBOL;
    for (std::uint32_t i = 0; i < headers.file.NumberOfSymbols; ++i) {
      IMAGE_SYMBOL symbol;
      if (!ReadAt(bytes, table + std::uint64_t{i} * IMAGE_SIZEOF_SYMBOL, &symbol)) break;
      // Section numbers count from 1; 0 and negative ones mark symbols with no section, such as
      // undefined or absolute ones, which have no address here.
      const int section = symbol.SectionNumber;
      const bool function = (symbol.Type & 0x30) == 0x20;  // the derived type "function"
      if (function && section > 0 && static_cast<std::size_t>(section) <= headers.sections.size()) {
        const Address rva = static_cast<Address>(
            headers.sections[static_cast<std::size_t>(section - 1)].VirtualAddress + symbol.Value);
        if (rva <= offset && (best.empty() || rva > bestAt)) {
          std::string name;
          // A name of up to eight bytes sits in the record itself, with no closing null when it
          // fills all eight, hence strnlen. Otherwise the first four bytes are 0 and Long is an
          // offset into the string table.
          if (symbol.N.Name.Short != 0) {
            name.assign(reinterpret_cast<const char*>(symbol.N.ShortName),
                        strnlen(reinterpret_cast<const char*>(symbol.N.ShortName), 8));
          } else {
            const auto nameAt = static_cast<std::size_t>(strings + symbol.N.Name.Long);
            const std::size_t end =
                nameAt < bytes.size() ? bytes.find('\0', nameAt) : std::string::npos;
            if (end != std::string::npos)
              name = bytes.substr(static_cast<std::size_t>(nameAt),
                                  end - static_cast<std::size_t>(nameAt));
          }
          // 32-bit Windows names carry a leading underscore.
          if (name.size() > 1 && name[0] == '_') name.erase(0, 1);
          // An empty name is not kept, because an empty `best` means that nothing has been found
          // yet.
          if (!name.empty()) {
            best = name;
            bestAt = rva;
          }
        }
      }
      // Auxiliary records take up slots of the same size after their symbol and must not be read
      // as symbols.
      i += symbol.NumberOfAuxSymbols;
    }
    if (!best.empty()) return SymbolText(best, offset - bestAt, "symbol table");
  }
  // Else the export table, from the image in memory.
  const IMAGE_NT_HEADERS* nt = NtHeaders(image.begin);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (dir.VirtualAddress == 0) return {};
  const auto* exports =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image.begin + dir.VirtualAddress);
  const auto* functions = reinterpret_cast<const DWORD*>(image.begin + exports->AddressOfFunctions);
  const auto* names = reinterpret_cast<const DWORD*>(image.begin + exports->AddressOfNames);
  const auto* ordinals =
      reinterpret_cast<const WORD*>(image.begin + exports->AddressOfNameOrdinals);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    // names[i] goes with ordinals[i], which is an index into functions: if ordinals[2] is 5, the
    // third name belongs to functions[5]. Exports without a name are not seen.
    const DWORD rva = functions[ordinals[i]];
    if (rva <= offset && (best.empty() || rva > bestAt)) {
      best = reinterpret_cast<const char*>(image.begin + names[i]);
      bestAt = rva;
    }
  }
  return best.empty() ? std::string() : SymbolText(best, offset - bestAt, "export table");
}

#else

namespace {

// The loadable segments of the module loaded at `base` (the program's own: the first module).
struct RangeSearch {
  // When true, the first module reported is taken and `base` is ignored.
  bool program;
  Address base;
  AddressRange range;
};

int FindSegments(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<RangeSearch*>(data);
  // Returning 0 asks dl_iterate_phdr for the next module; the 1 at the end stops it.
  if (!search->program && info->dlpi_addr != search->base) return 0;
  // Starts as an inverted range for min and max to widen. With a module at 0x7000, segments at 0
  // of 0x800 bytes and at 0x1000 of 0x200 give 0x7000 to 0x8200. With no loadable segment it stays
  // inverted, and `range` is left alone.
  Address begin = ~Address{0}, end = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    begin = std::min<Address>(begin, info->dlpi_addr + segment.p_vaddr);
    end = std::max<Address>(end, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
  }
  if (end > begin) search->range = {begin, end};
  return 1;
}

}  // namespace

bool MayBePlugin(const std::string& path, std::string* why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(fs::path(path), ec);
  if (ec || !fs::exists(status)) {
    *why = "there is no such file";
    return false;
  }
  if (fs::is_directory(status)) {
    *why = "it is a folder, not a plug-in";
    return false;
  }
  // Written as two literals because E is a hex digit: in one piece, the escape would take it in as
  // well.
  constexpr std::string_view kMagic =
      "\x7f"
      "ELF";
  char head[4] = {};
  std::ifstream in(fs::path(path), std::ios::binary);
  in.read(head, static_cast<std::streamsize>(kMagic.size()));
  // A file shorter than four bytes, or one that can't be opened, fails the stream, so the same
  // refusal covers both.
  if (!in || std::string_view(head, kMagic.size()) != kMagic) {
    *why = "the file is not an ELF shared object";
    return false;
  }
  return true;
}

std::string ExactPath(const std::string& path) {
  std::error_code ec;
  // dlopen searches the library folders for a name without a slash; an absolute path keeps it to
  // this file. If the path can't be made absolute, it is returned as given.
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.string();
}

std::optional<LoadedLibrary> OpenPlugin(const std::string& path, std::string* why,
                                        const std::string& shown) {
  const std::string& name = shown.empty() ? path : shown;
  // RTLD_NOW resolves every function the library needs during the load, so a missing one is
  // reported here and not in the middle of a call. RTLD_LOCAL keeps its symbols from serving
  // libraries loaded later.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // dlerror clears its message when read, so it is called once and kept; it can also be null.
    const char* error = dlerror();
    if (why)
      *why = "cannot load " + ShownPath(name) + (error ? std::string(": ") + error : std::string());
    return std::nullopt;
  }
  void* entry = dlsym(library, "REALPluginMain");
  if (!entry) {
    dlclose(library);
    if (why) *why = name + " exports no REALPluginMain: not a plug-in";
    return std::nullopt;
  }
  return LoadedLibrary{library, AddressOf(entry)};
}

void ClosePlugin(const LoadedLibrary& library) { dlclose(library.handle); }

AddressRange ImageRange(const LoadedLibrary& library) {
  link_map* map = nullptr;
  // l_addr is the same load offset that dl_iterate_phdr reports as dlpi_addr, which is how
  // FindSegments recognises the module.
  if (dlinfo(library.handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
  RangeSearch search{false, map->l_addr, {}};
  dl_iterate_phdr(&FindSegments, &search);
  return search.range;
}

AddressRange ProgramImageRange() {
  RangeSearch search{true, 0, {}};
  // The main program is the first module dl_iterate_phdr reports.
  dl_iterate_phdr(&FindSegments, &search);
  return search.range;
}

std::string NearestSymbol(const std::string&, const AddressRange& image, Address at) {
  if (!image.Contains(at)) return {};
  Dl_info info = {};
  // dladdr works from the loaded images, so the file's path isn't needed. It knows dynamic symbols
  // alone; where none fits, the name is null and the answer empty.
  if (!dladdr(reinterpret_cast<void*>(at), &info) || !info.dli_sname || !info.dli_saddr) return {};
  return SymbolText(info.dli_sname, at - AddressOf(info.dli_saddr), "dynamic symbol table");
}

#endif

}  // namespace host
