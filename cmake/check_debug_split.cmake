# The shipped DLL carries no debug sections, names its debug file in .gnu_debuglink and has no
# link time in its header; the debug file turns an address into a source line the way the
# README says: image base + RVA, here the RVA of REALPluginMain from the export table.
# Run with: cmake -DOBJDUMP=objdump -DADDR2LINE=addr2line -DDLL=KorrinPlugin.dll
#                 -P check_debug_split.cmake
set(debug_file "${DLL}.debug")
set(faults "")

execute_process(COMMAND ${OBJDUMP} -h ${DLL} OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -h ${DLL} failed")
endif()
string(REGEX MATCHALL "\\.debug_[a-z_]+" debug_sections "${sections}")
if(debug_sections)
  string(APPEND faults "carries debug sections: ${debug_sections}\n")
endif()
if(NOT sections MATCHES "\\.gnu_debuglink")
  string(APPEND faults "has no .gnu_debuglink section\n")
endif()

execute_process(COMMAND ${OBJDUMP} -s -j .gnu_debuglink ${DLL} OUTPUT_VARIABLE link)
get_filename_component(debug_name "${debug_file}" NAME)
# The link's first bytes as objdump prints them: the name in the dump's ASCII column.
string(SUBSTRING "${debug_name}" 0 16 name_start)
string(FIND "${link}" "${name_start}" at)
if(at EQUAL -1)
  string(APPEND faults ".gnu_debuglink does not name ${debug_name}:\n${link}\n")
endif()

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE image)
if(NOT image MATCHES "\nTime/Date[ \t]+Thu Jan  1 00:00:00 1970\n")
  string(REGEX MATCH "\nTime/Date[^\n]*" stamp "${image}")
  string(APPEND faults "the PE header carries a link time:${stamp}\n")
endif()

execute_process(COMMAND ${OBJDUMP} -h ${debug_file} OUTPUT_VARIABLE debug_sections
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT debug_sections MATCHES "\\.debug_info")
  string(APPEND faults "${debug_file} is missing or holds no .debug_info\n")
endif()

string(REGEX MATCH "\nImageBase[ \t]+([0-9a-fA-F]+)" ignored "${image}")
set(base "${CMAKE_MATCH_1}")
string(REGEX MATCH "\\[ *0\\] \\+base\\[ *1\\] ([0-9a-fA-F]+) Export RVA" ignored "${image}")
set(rva "${CMAKE_MATCH_1}")
if(base STREQUAL "" OR rva STREQUAL "")
  string(APPEND faults "no image base or export RVA in objdump -p\n")
else()
  math(EXPR address "0x${base} + 0x${rva}" OUTPUT_FORMAT HEXADECIMAL)
  execute_process(COMMAND ${ADDR2LINE} -f -C -e ${debug_file} ${address}
                  OUTPUT_VARIABLE line RESULT_VARIABLE rc)
  message(STATUS "addr2line ${address}: ${line}")
  if(NOT rc EQUAL 0 OR NOT line MATCHES "^REALPluginMain\n[a-z/]*plugin_main\\.cpp:[0-9]+")
    string(APPEND faults "addr2line -e ${debug_file} ${address} gives\n${line}\n")
  endif()
endif()

if(faults)
  message(FATAL_ERROR "${DLL}:\n${faults}")
endif()
message(STATUS "${DLL}: no debug sections, debug file linked, no link time")
