# Compiler settings shared by every target.

option(KORRIN_WERROR "Treat compiler warnings as errors in every target of the project" OFF)

# The one warning set of the project, for every target it builds (korrin_strict below). Clang
# has no -Wuseless-cast, -Wduplicated-cond or -Wlogical-op (GCC's own); it takes the rest.
set(KORRIN_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wpedantic
                    -Wold-style-cast -Wdouble-promotion -Wformat=2 -Wnull-dereference -Wcast-qual)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KORRIN_WARNINGS -Wuseless-cast -Wduplicated-cond -Wlogical-op)
endif()

if(KORRIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Host and plug-in call each other through addresses handed across the binary interface,
    # with C++ types that differ but are the same on the wire (void* and a record pointer).
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

# The resource compiler takes none of the compilers' options.
set(KORRIN_COMPILED $<COMPILE_LANGUAGE:C,CXX>)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # 32-bit x86 (the DLL, and the i386 builds that stand for it): doubles in SSE2 registers, no
  # double rounding through the x87 stack.
  add_compile_options("$<${KORRIN_COMPILED}:-msse2;-mfpmath=sse>")
endif()

if(WIN32)
  # The same source gives the same bytes wherever it is built: debug information and __FILE__
  # name files relative to the source tree (plugin/plugin_main.cpp), the build folder as "".
  # The build folder's map is named last, so GCC tries it first.
  add_compile_options("$<${KORRIN_COMPILED}:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=>"
                      "$<${KORRIN_COMPILED}:-ffile-prefix-map=${PROJECT_BINARY_DIR}=>")
  # Every Windows program stands alone: no libgcc, libstdc++ or winpthread DLLs. No link time
  # in the PE header either (it reads 0), so two links of the same objects are the same bytes.
  add_link_options(-static -Wl,--no-insert-timestamp)
endif()

# Every target of the project, the plug-in, host/, the tools, tests, benchmarks and fuzz targets
# alike: the warning set, and -Werror unless KORRIN_WERROR is off. korrin_check_strict()
# fails the configuration when a target was left out.
function(korrin_strict target)
  target_compile_options(${target} PRIVATE "$<${KORRIN_COMPILED}:${KORRIN_WARNINGS}>")
  if(KORRIN_WERROR)
    target_compile_options(${target} PRIVATE "$<${KORRIN_COMPILED}:-Werror>")
  endif()
  set_target_properties(${target} PROPERTIES KORRIN_STRICT ON)
endfunction()

# The plug-in's own code: strict, no exceptions, no RTTI.
function(korrin_plugin_code target)
  korrin_strict(${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  if(WIN32)
    # Line information for crash addresses; the shipped DLL keeps it in a file of its own.
    # DWARF 4: in a DWARF 5 line table the assembler writes its own working folder, the build
    # folder, past -ffile-prefix-map.
    target_compile_options(${target} PRIVATE -gdwarf-4)
  endif()
  if(KORRIN_FUZZERS)
    # libFuzzer's coverage comes from the plug-in's code alone, not from the host's checks.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# Fails the configuration when a target of the project's own folders that compiles anything
# did not go through korrin_strict (third-party code, GoogleTest's, lives outside the tree).
function(korrin_check_strict)
  set(folders ${PROJECT_SOURCE_DIR})
  set(missing "")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subfolders})
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${sub}" NORMALIZE inside)
      if(inside)
        list(APPEND folders ${sub})
      endif()
    endforeach()
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(strict ${target} KORRIN_STRICT)
      get_target_property(sources ${target} SOURCES)
      list(FILTER sources INCLUDE REGEX "\\.(c|cpp)$")
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
         AND sources AND NOT strict)
        list(APPEND missing ${target})
      endif()
    endforeach()
  endwhile()
  if(missing)
    message(FATAL_ERROR "targets built without korrin_strict (cmake/KorrinFlags.cmake): ${missing}")
  endif()
endfunction()
