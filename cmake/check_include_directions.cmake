# Fails when a source file includes a header that its layer may not reach. The rules are the
# table kRules below, and live there alone: the Layout section of docs/development.md quotes it,
# and the test include_rules_quoted (this script with -DQUOTED_IN=docs/development.md) fails when
# the two differ.
#
# tests/ is not checked: its programs test helpers of every layer directly.
#
# Run with: cmake -DSOURCE_DIR=<tree> -P check_include_directions.cmake
# With -DEXPECTED=<file>, the check passes only when it finds exactly the "file -> header"
# lines of that file (its self-test, over a tree of wrong-way includes).
# With -DQUOTED_IN=<file>, it checks instead that the file quotes kRules, line for line, in the
# fenced block that follows the line "<!-- include rules -->".

cmake_policy(VERSION 3.25)

# What the files of each layer may include of the tree, and why anything else is wrong:
# "LAYER | ALLOWED | WHY". An allowed name ending in / is a folder and everything below it;
# any other is one header, where * stands for any run of lower-case letters, digits and _.
# The files of methods/ and classes/ are further held to their own family (kFamilies).
set(kRules
    "plugin/    | plugin/ methods/ classes/ core/ platform/ | the top includes the plug-in's own layers only"
    "methods/   | methods/ classes/ core/ platform/ | a family includes its own files, core/ and platform/ only"
    "classes/   | methods/ classes/ core/ platform/ | a family includes its own files, core/ and platform/ only"
    "core/      | core/ | core/ is the foundation: it includes core/ alone"
    "platform/  | platform/ | platform/ includes platform/ alone"
    "host/      | host/ | the stand-in host includes no plug-in, test or reference header"
    "reference/ | reference/ | the reference is written apart from the plug-in and the host"
    "tools/     | tools/ host/ reference/ methods/numeric_hyperbolic.h | the tools reach the plug-in through the stand-in host (the sweep asks the numeric kernels apart)"
    "bench/     | bench/ host/ reference/ plugin/plugin.h methods/hex_dump*.h methods/numeric_hyperbolic.h | benchmarks reach the plug-in through the host, its entry and the hex dump and numeric kernels"
    "fuzz/      | fuzz/ host/ reference/ tests/support/ plugin/plugin.h methods/hex_dump*.h | fuzz targets reach the plug-in through the host, its entry and the hex dump kernel")

# Families: a file of methods/ or classes/ may include the headers of its own family only.
# Each entry is "family name|regular expression for the file's path".
set(kFamilies
    "bits|^methods/bits\\."
    "hex dump|^methods/hex"
    "strings and memory blocks|^methods/strings\\."
    "numeric|^methods/numeric[._]"
    "system services|^methods/(system|truncate)\\."
    "class extensions|^classes/extensions\\."
    "TimeZone|^classes/timezone\\.")

# kRules as kMayInclude_<layer> (a regular expression over the header's path from the top of
# the tree) and kWhyNot_<layer>; kFolders, the layers checked.
set(kFolders "")
foreach(rule ${kRules})
  string(REPLACE "|" ";" fields "${rule}")
  list(GET fields 0 layer)
  list(GET fields 1 allowed)
  list(GET fields 2 why)
  string(STRIP "${layer}" layer)
  string(REGEX REPLACE "/$" "" layer "${layer}")
  string(STRIP "${why}" why)
  string(STRIP "${allowed}" allowed)
  string(REGEX REPLACE " +" ";" allowed "${allowed}")
  set(patterns "")
  foreach(name ${allowed})
    string(REPLACE "." "\\." pattern "${name}")
    string(REPLACE "*" "[a-z0-9_]*" pattern "${pattern}")
    if(NOT name MATCHES "/$")
      string(APPEND pattern "$")
    endif()
    list(APPEND patterns "${pattern}")
  endforeach()
  list(JOIN patterns "|" pattern)
  set(kMayInclude_${layer} "^(${pattern})")
  set(kWhyNot_${layer} "${why}")
  list(APPEND kFolders ${layer})
endforeach()

if(DEFINED QUOTED_IN)
  # The file is read whole (file(STRINGS) drops empty lines and splits at semicolons), and the
  # block found by text: the marker line, then a fence, the quote, a fence.
  file(READ "${QUOTED_IN}" text)
  set(marker "\n<!-- include rules -->\n")
  string(FIND "${text}" "${marker}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${QUOTED_IN}: no line \"<!-- include rules -->\"")
  endif()
  string(LENGTH "${marker}" length)
  math(EXPR after "${found} + ${length}")
  string(SUBSTRING "${text}" 0 ${after} before)
  string(SUBSTRING "${text}" ${after} -1 rest)
  if(NOT rest MATCHES "^```[^\n]*\n(([^`][^\n]*\n)*)```")
    message(FATAL_ERROR "${QUOTED_IN}: no fenced block right after \"<!-- include rules -->\"")
  endif()
  string(REGEX REPLACE "\n$" "" block "${CMAKE_MATCH_1}")
  string(REPLACE "\n" ";" quote "${block}")
  # The line of the quote's first line: the marker's, plus the fence's.
  string(REGEX MATCHALL "\n" breaks "${before}")
  list(LENGTH breaks at)
  math(EXPR at "${at} + 2")
  if(NOT quote STREQUAL kRules)
    # The first line that differs, with the line of the file it is on.
    list(LENGTH quote quoted)
    list(LENGTH kRules ruled)
    set(i 0)
    while(i LESS quoted AND i LESS ruled)
      list(GET quote ${i} q)
      list(GET kRules ${i} r)
      if(NOT q STREQUAL r)
        break()
      endif()
      math(EXPR i "${i} + 1")
    endwhile()
    math(EXPR line "${at} + ${i}")
    set(q "(no line)")
    set(r "(no rule)")
    if(i LESS quoted)
      list(GET quote ${i} q)
    endif()
    if(i LESS ruled)
      list(GET kRules ${i} r)
    endif()
    message(FATAL_ERROR "${QUOTED_IN}:${line}: the quote of the include rules says\n  ${q}\n"
                        "where kRules in cmake/check_include_directions.cmake has\n  ${r}")
  endif()
  list(LENGTH quote count)
  message(STATUS "${QUOTED_IN}:${at}: quotes the ${count} include rules as they are")
  return()
endif()

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()
get_filename_component(root "${SOURCE_DIR}" ABSOLUTE)

# The family of the plug-in file `path` (relative to the tree), or "" when none claims it.
function(family_of path out)
  set(found "")
  foreach(entry ${kFamilies})
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} name)
    math(EXPR start "${bar} + 1")
    string(SUBSTRING "${entry}" ${start} -1 pattern)
    if(path MATCHES "${pattern}")
      set(found "${name}")
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Why `from` may not include `to` (both relative to the tree), or "" when it may.
function(direction_fault from to out)
  string(REGEX MATCH "^[^/]+" fromLayer "${from}")
  string(REGEX MATCH "^[^/]+" toLayer "${to}")
  set(fault "")
  if(NOT DEFINED kMayInclude_${fromLayer})
    # not checked
  elseif(NOT to MATCHES "${kMayInclude_${fromLayer}}")
    set(fault "${kWhyNot_${fromLayer}}")
  elseif(fromLayer MATCHES "^(methods|classes)$")
    family_of("${from}" fromFamily)
    if(fromFamily STREQUAL "")
      set(fault "${from} belongs to no family: add it to the family table of this check")
    elseif(toLayer MATCHES "^(methods|classes)$")
      family_of("${to}" toFamily)
      if(NOT toFamily STREQUAL fromFamily)
        set(fault "the ${fromFamily} family reaches into another family")
      endif()
    endif()
  endif()
  set(${out} "${fault}" PARENT_SCOPE)
endfunction()

set(globs "")
foreach(folder ${kFolders})
  list(APPEND globs "${root}/${folder}/*.h" "${root}/${folder}/*.cpp")
endforeach()
file(GLOB_RECURSE sources RELATIVE "${root}" ${globs})
list(SORT sources)

set(found "")
set(reasons "")
set(includeCount 0)
foreach(source ${sources})
  get_filename_component(dir "${source}" DIRECTORY)
  file(STRINGS "${root}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line ${lines})
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(delimiter "${CMAKE_MATCH_1}")
    set(header "${CMAKE_MATCH_2}")
    # A quoted name is looked up beside the file first, then from the top of the tree, as the
    # compiler does with the tree's root on the include path.
    if(delimiter STREQUAL "\"" AND EXISTS "${root}/${dir}/${header}")
      file(RELATIVE_PATH target "${root}" "${root}/${dir}/${header}")
    else()
      set(target "${header}")
    endif()
    string(REGEX MATCH "^[^/]+" layer "${target}")
    list(FIND kFolders "${layer}" known)
    if(known EQUAL -1 AND NOT layer STREQUAL "tests")
      continue()  # a system or third-party header
    endif()
    math(EXPR includeCount "${includeCount} + 1")
    direction_fault("${source}" "${target}" fault)
    if(NOT fault STREQUAL "")
      list(APPEND found "${source} -> ${target}")
      list(APPEND reasons "${source} includes ${target}: ${fault}")
    endif()
  endforeach()
endforeach()

if(DEFINED EXPECTED)
  file(STRINGS "${EXPECTED}" expected REGEX "^[^#].* -> ")
  list(SORT expected)
  list(SORT found)
  if(NOT found STREQUAL expected)
    list(JOIN expected "\n  " expectedText)
    list(JOIN reasons "\n  " reasonText)
    message(FATAL_ERROR "expected exactly these wrong-way includes:\n  ${expectedText}\n"
                        "found:\n  ${reasonText}")
  endif()
  list(LENGTH found count)
  message(STATUS "all ${count} wrong-way includes of the self-test tree found, and no other")
elseif(reasons)
  list(JOIN reasons "\n  " reasonText)
  message(FATAL_ERROR "includes that break the layering:\n  ${reasonText}")
else()
  list(LENGTH sources fileCount)
  message(STATUS "${includeCount} includes of ${fileCount} files point the allowed ways")
endif()
