# Compiler settings shared by every target.

set(KORRIN_WARNINGS -Wall -Wextra -Wshadow)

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

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # 32-bit x86 (the DLL, and the i386 builds that stand for it): doubles in SSE2 registers, no
  # double rounding through the x87 stack.
  add_compile_options(-msse2 -mfpmath=sse)
endif()

if(WIN32)
  # Every Windows program stands alone: no libgcc, libstdc++ or winpthread DLLs.
  add_link_options(-static)
endif()

# The plug-in's own code: no exceptions, no RTTI, strict warnings.
function(korrin_plugin_code target)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${KORRIN_WARNINGS} -Wconversion -Wsign-conversion
                         -fno-exceptions -fno-rtti)
  if(KORRIN_FUZZERS)
    # libFuzzer's coverage comes from the plug-in's code alone, not from the host's checks.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(KORRIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
