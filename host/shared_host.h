// What the programs that call the plug-in millions of times share (benchmarks, fuzz targets,
// sweeps): one host for the whole program with the plug-in loaded, and a registered global
// function found by its name, typed as the host calls it.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "standin_host.h"

namespace host {

// The program's host, with the plug-in whose entry point is `entry` loaded at the first call.
// It is never destroyed, so code that runs at the program's exit may still call the plug-in.
// Every call must name the same entry; another one throws std::logic_error.
Host& SharedHost(PluginEntry entry);

// The same with the plug-in library file `libraryFile` loaded (LoadLibraryFile) at the first
// call; throws std::runtime_error with the loader's words when it can't be, and
// std::logic_error when the program's host holds another plug-in (an entry or another file).
Host& SharedHost(const std::string& libraryFile);

// The function of the one global method registered under `name` (case-insensitive, as
// FindMethods). Throws std::logic_error, naming how many there are, when that is not one.
Address GlobalFunctionAddress(const Host& host, std::string_view name);

// The same, as the function type `F` it is called through.
template <class F>
F GlobalFunction(const Host& host, std::string_view name) {
  static_assert(std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>,
                "a registered function is called through a function pointer type");
  return FunctionAt<F>(GlobalFunctionAddress(host, name));
}

}  // namespace host
