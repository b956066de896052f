# Fails when a source file of the tree (every .h and .cpp outside build/ and dist/) is not as
# clang-format formats it by the tree's .clang-format. With -DFIX=ON it formats them in place
# instead (scripts/format.sh).
#
# The formatter is Debian 12's clang-format package: /usr/bin/clang-format, clang-format 14
# (14.0.6). Other major versions lay some code out differently, so the check refuses them.
#
# Run with: cmake -DSOURCE_DIR=<tree> [-DCLANG_FORMAT=<program>] [-DFIX=ON] -P check_format.cmake

cmake_policy(VERSION 3.25)

set(kClangFormatMajor 14)

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(root "${SOURCE_DIR}" ABSOLUTE)
if(NOT CLANG_FORMAT)
  find_program(CLANG_FORMAT clang-format)
endif()
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format not found: scripts/setup.sh installs it")
endif()
execute_process(COMMAND ${CLANG_FORMAT} --version OUTPUT_VARIABLE version)
if(NOT version MATCHES "clang-format version ${kClangFormatMajor}\\.")
  string(STRIP "${version}" version)
  message(FATAL_ERROR "${CLANG_FORMAT} is '${version}'; the tree is formatted by clang-format "
                      "${kClangFormatMajor}, Debian 12's (scripts/setup.sh)")
endif()

file(GLOB_RECURSE sources RELATIVE "${root}" "${root}/*.h" "${root}/*.cpp")
list(FILTER sources EXCLUDE REGEX "^(build|dist)/")
list(SORT sources)

if(FIX)
  execute_process(COMMAND ${CLANG_FORMAT} -i ${sources} WORKING_DIRECTORY "${root}"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CLANG_FORMAT} -i failed")
  endif()
  list(LENGTH sources count)
  message(STATUS "${count} files formatted")
  return()
endif()

execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${sources}
                WORKING_DIRECTORY "${root}" RESULT_VARIABLE rc ERROR_VARIABLE diagnostics)
# The first place clang-format would change in each file, as "file:line:column".
string(REGEX MATCHALL "[^\n]*:[0-9]+:[0-9]+: error:" places "${diagnostics}")
set(unformatted "")
set(seen "")
foreach(place ${places})
  string(REGEX REPLACE ":[0-9]+:[0-9]+: error:$" "" file "${place}")
  if(NOT file IN_LIST seen)
    list(APPEND seen "${file}")
    string(REGEX REPLACE ": error:$" "" place "${place}")
    list(APPEND unformatted "${place}")
  endif()
endforeach()
if(NOT rc EQUAL 0 AND NOT unformatted)
  message(FATAL_ERROR "${CLANG_FORMAT} failed:\n${diagnostics}")
endif()
if(unformatted)
  list(JOIN unformatted "\n  " text)
  message(FATAL_ERROR "not formatted as .clang-format says (bash scripts/format.sh fixes them; "
                      "the first difference of each):\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "all ${count} source files formatted as .clang-format says")
