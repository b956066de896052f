# The crash-address example of docs/development.md holds for this build: the function it names, its inlined
# callers, their files and the form of every line come out of scripts/crash-address.sh for an
# address inside that function, found from the debug file's symbols (the offsets and line
# numbers are one build's, so they are not compared); the absolute-address form gives the same.
# Run with: cmake -DNM=nm -DSCRIPT=scripts/crash-address.sh -DDOCUMENT=docs/development.md
#                 -DDEBUG_FILE=KorrinPlugin.dll.debug -P check_crash_address.cmake
cmake_minimum_required(VERSION 3.25)
set(faults "")

function(regex_escape text out)
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" escaped "${text}")
  set(${out} "${escaped}" PARENT_SCOPE)
endfunction()

file(READ "${DOCUMENT}" document)
string(REGEX MATCH "\n\\$ bash scripts/crash-address\\.sh ([^\n]*)\n(([^`\n][^\n]*\n)+)```"
       example "${document}")
if(NOT example)
  message(FATAL_ERROR "${DOCUMENT} shows no '$ bash scripts/crash-address.sh' example")
endif()
set(arguments "${CMAKE_MATCH_1}")
set(shown "${CMAKE_MATCH_2}")
message(STATUS "the documented example: ${arguments}\n${shown}")

# The example's own numbers agree: the offset asked for, the one shown, and image base plus
# offset; and the image base is this build's.
string(REGEX MATCH "^[^ ]+ (0x)?([0-9a-fA-F]+)$" ignored "${arguments}")
set(asked "${CMAKE_MATCH_2}")
set(header_pattern "^[^\n]*\\+0x([0-9a-f]+), 0x([0-9a-f]+) in the debug file ")
string(APPEND header_pattern "\\(image base 0x([0-9a-f]+)\\):\n")
string(REGEX MATCH "${header_pattern}" header "${shown}")
if(NOT header OR asked STREQUAL "")
  message(FATAL_ERROR "the documented example is not of the form "
                      "'DEBUG_FILE OFFSET' then 'MODULE+0xRVA, 0xADDRESS in the debug file "
                      "(image base 0xBASE):'")
endif()
math(EXPR asked_value "0x${asked}")
math(EXPR rva "0x${CMAKE_MATCH_1}")
math(EXPR linked "0x${CMAKE_MATCH_2}")
math(EXPR base "0x${CMAKE_MATCH_3}")
math(EXPR sum "${base} + ${rva}")
if(NOT asked_value EQUAL rva OR NOT sum EQUAL linked)
  string(APPEND faults "the documented example asks for 0x${asked}, then shows +0x${CMAKE_MATCH_1}, "
                       "0x${CMAKE_MATCH_2} at the image base 0x${CMAKE_MATCH_3}\n")
endif()
execute_process(COMMAND ${NM} -n -C "${DEBUG_FILE}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} ${DEBUG_FILE} failed")
endif()
string(REGEX MATCH "\n([0-9a-f]+) [A-Za-z] _*image_base__\n" ignored "\n${symbols}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "${DEBUG_FILE} has no image base symbol")
endif()
math(EXPR image_base "0x${CMAKE_MATCH_1}")
if(NOT image_base EQUAL base)
  math(EXPR image_base "${image_base}" OUTPUT_FORMAT HEXADECIMAL)
  string(APPEND faults "the documented image base is not the DLL's, ${image_base}\n")
endif()

# The outermost function, on the example's last line, and where its code ends: the next symbol.
string(REGEX MATCH "([^\n]*)\n$" ignored "${shown}")
string(REGEX REPLACE "^ \\(inlined by\\) " "" function "${CMAKE_MATCH_1}")
string(REGEX REPLACE " at [^ ]+:[0-9]+$" "" function "${function}")
regex_escape("${function}" function_pattern)
string(REGEX MATCH "\n([0-9a-f]+) T ${function_pattern}\n([0-9a-f]+) " ignored "\n${symbols}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "${DEBUG_FILE} has no function ${function}")
endif()
math(EXPR start "0x${CMAKE_MATCH_1} - ${image_base}")
math(EXPR end "0x${CMAKE_MATCH_2} - ${image_base}")

# Every offset of that function, in one run of the script.
set(offsets "")
foreach(offset RANGE ${start} ${end})
  if(offset LESS end)
    math(EXPR word "${offset}" OUTPUT_FORMAT HEXADECIMAL)
    list(APPEND offsets "${word}")
  endif()
endforeach()
# (The alignment padding after its code has no line; the script exits 1 for it.)
execute_process(COMMAND bash "${SCRIPT}" "${DEBUG_FILE}" ${offsets} OUTPUT_VARIABLE output)

# The example as a pattern: its text exactly, any number where it shows a number.
regex_escape("${shown}" pattern)
string(REGEX REPLACE "0x[0-9a-f]+" "0x[0-9a-f]+" pattern "${pattern}")
string(REGEX REPLACE ":[0-9]+\n" ":[0-9]+\n" pattern "${pattern}")
string(REGEX MATCH "(^|\n)(${pattern})" found "${output}")
set(found "${CMAKE_MATCH_2}")
if(NOT found)
  string(APPEND faults "no offset of ${function} gives the documented example; what the script "
                       "prints for them:\n${output}\n")
else()
  message(STATUS "found in this build:\n${found}")
  # The same address given absolutely, with the DLL loaded elsewhere.
  string(REGEX MATCH "\\+0x([0-9a-f]+)," ignored "${found}")
  math(EXPR absolute "0x10000000 + 0x${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
  execute_process(COMMAND bash "${SCRIPT}" --load 0x10000000 "${DEBUG_FILE}" ${absolute}
                  OUTPUT_VARIABLE loaded RESULT_VARIABLE rc)
  string(REGEX REPLACE "^[^\n]*\n" "" found_lines "${found}")
  string(REGEX REPLACE "^[^\n]*\n" "" loaded_lines "${loaded}")
  if(NOT rc EQUAL 0 OR NOT loaded MATCHES "^${absolute} - load address 0x10000000 = "
     OR NOT loaded_lines STREQUAL found_lines)
    string(APPEND faults "crash-address.sh --load 0x10000000 ${absolute} gives\n${loaded}\n")
  endif()
endif()

if(faults)
  message(FATAL_ERROR "${faults}")
endif()
