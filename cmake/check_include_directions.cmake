# Fails when a source file includes a header that its layer may not reach:
#
#   plugin/    the top: may include methods/, classes/, core/, platform/
#   methods/   the global method families \  each family its own files, core/ and platform/;
#   classes/   the class additions         /  never another family, never plugin/
#   core/      the foundation: core/ alone
#   platform/  the operating-system seam: platform/ alone
#   host/      the stand-in host: host/ alone, no plug-in header
#   reference/ the references the plug-in is checked against: reference/ alone
#   tools/     tools/, host/ and reference/, no plug-in header
#   bench/     host/, bench/ and the hex dump kernel's header, for the kernel's own rows
#   fuzz/      host/, fuzz/, reference/, tests/support/, the entry (plugin/plugin.h, to load the
#              linked plug-in) and the hex dump kernel's header
#
# tests/ is not checked: its programs test helpers of every layer directly.
#
# Run with: cmake -DSOURCE_DIR=<tree> -P check_include_directions.cmake
# With -DEXPECTED=<file>, the check passes only when it finds exactly the "file -> header"
# lines of that file (its self-test, over a tree of wrong-way includes).

cmake_policy(VERSION 3.25)

set(kFolders plugin core methods classes platform host reference tools bench fuzz)

# Families: a file of methods/ or classes/ may include the headers of its own family only.
# Each entry is "family name|regular expression for the file's path".
set(kFamilies
    "bits|^methods/bits\\."
    "hex dump|^methods/hex"
    "strings and memory blocks|^methods/strings\\."
    "numeric|^methods/numeric\\."
    "system services|^methods/(system|truncate)\\."
    "class extensions|^classes/extensions\\."
    "TimeZone|^classes/timezone\\.")

# What the files of each layer may include, as a regular expression over the header's path
# from the top of the tree, and why anything else is wrong. A layer without a rule (tests/) is
# not checked. Families are checked further below.
set(kHexDumpKernel "methods/hex_dump(_[a-z0-9_]+)?\\.h$")  # what bench/ and fuzz/ call directly
set(kMayInclude_plugin "^(plugin|methods|classes|core|platform)/")
set(kWhyNot_plugin "the top includes the plug-in's own layers only")
set(kMayInclude_methods "^(methods|classes|core|platform)/")
set(kWhyNot_methods "a family includes core/ and platform/ only")
set(kMayInclude_classes "${kMayInclude_methods}")
set(kWhyNot_classes "${kWhyNot_methods}")
set(kMayInclude_core "^core/")
set(kWhyNot_core "core/ is the foundation: it includes core/ alone")
set(kMayInclude_platform "^platform/")
set(kWhyNot_platform "platform/ includes platform/ alone")
set(kMayInclude_host "^host/")
set(kWhyNot_host "the stand-in host includes no plug-in or test header")
set(kMayInclude_reference "^reference/")
set(kWhyNot_reference "a reference includes nothing of what it checks")
set(kMayInclude_tools "^(tools|host|reference)/")
set(kWhyNot_tools "the tools reach the plug-in only through the stand-in host")
set(kMayInclude_bench "^((bench|host)/|${kHexDumpKernel})")
set(kWhyNot_bench "benchmarks reach the plug-in through the stand-in host and the hex dump kernel")
set(kMayInclude_fuzz "^((fuzz|host|reference|tests/support)/|plugin/plugin\\.h$|${kHexDumpKernel})")
set(kWhyNot_fuzz "fuzz targets reach the plug-in through the host, its entry and the kernel")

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
