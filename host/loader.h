// Loading a plug-in library: LoadLibraryW + GetProcAddress on Windows, dlopen + dlsym
// elsewhere. Paths are UTF-8 (on Windows WTF-8, so that every name the file system can hold
// goes through, unpaired surrogates included). Failures are said in words, with the system's
// own number after them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "words.h"

namespace host {

struct LoadedLibrary {
  void* handle = nullptr;
  Address entry = 0;  // REALPluginMain
};

// Opens exactly the library `path` names (a bare name goes through the system's library
// search) and finds REALPluginMain; nullopt (and `why`, naming the file as `shown` when given)
// on failure.
std::optional<LoadedLibrary> OpenPlugin(const std::string& path, std::string* why,
                                        const std::string& shown = "");
void ClosePlugin(const LoadedLibrary& library);

// A path as messages show it: the empty path as "", so that it is seen.
std::string ShownPath(const std::string& path);

// The words for a Windows error code of LoadLibrary: "a DLL it needs is missing (Windows error
// 126)" and the like; any other code as "Windows error N".
std::string LoadErrorText(unsigned long code);

// Whether the file may be a plug-in, asked before the system is asked to load it, so that the
// system's "not found" can only mean a library the file needs: it is there, not a folder, an
// image of this platform's kind (MZ, ELF), and (Windows) reachable under exactly its name.
// If not, why.
bool MayBePlugin(const std::string& path, std::string* why);

// The path, absolute (the system's search never picks another file), in the form that opens
// exactly that file: on Windows long ones as \\?\ paths, and a name without an extension with
// the '.' after it that stops LoadLibraryW from appending ".dll". \\?\ and \\.\ paths stay as
// they are, but for that '.'.
std::string ExactPath(const std::string& path);

// The addresses a loaded module's image occupies, [begin, end).
struct AddressRange {
  Address begin = 0, end = 0;
  bool Contains(Address a) const { return a >= begin && a < end; }
};
AddressRange ImageRange(const LoadedLibrary& library);

// The symbol the loaded module `file` (at `image`) carries nearest below `at`, as "NAME+0x1A"
// and where it was read, demangled: on Windows the DLL's COFF symbol table if it keeps one, else
// its export table; elsewhere the module's dynamic symbols (dladdr). Empty when none lies below.
std::string NearestSymbol(const std::string& file, const AddressRange& image, Address at);
AddressRange ProgramImageRange();  // the running program's own

#if defined(_WIN32)
// UTF-16 and WTF-8, both ways, every code unit kept: an unpaired surrogate becomes the three
// bytes WTF-8 gives it, and back.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

#endif

}  // namespace host
