# The project version is the one the documents name: the change log's newest release, and every
# release archive and every version korrin-host prints that the README, the pages of docs/ and the
# install text show.
# Run with: cmake -DVERSION=1.0.0 -DSOURCE=<source tree> -P check_release_version.cmake
cmake_minimum_required(VERSION 3.25)
set(faults "")

file(READ ${SOURCE}/CHANGELOG.md changelog)
string(REGEX MATCH "\n## \\[([0-9]+\\.[0-9]+\\.[0-9]+)\\]([^\n]*)" ignored "${changelog}")
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  string(APPEND faults "CHANGELOG.md: the newest release is '${CMAKE_MATCH_1}'\n")
endif()
# scripts/release.sh dates the archive's files by it.
if(NOT CMAKE_MATCH_2 MATCHES "^ - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  string(APPEND faults "CHANGELOG.md: the newest release's heading has no date "
                       "' - YYYY-MM-DD': '${CMAKE_MATCH_2}'\n")
endif()

# The README and the install text each name the archive; the other pages may.
set(naming README.md docs/install.txt)
foreach(document ${naming} docs/development.md docs/korrin-host.md docs/methods.md)
  file(READ ${SOURCE}/${document} text)
  string(REGEX MATCHALL "KorrinPlugin-[^ \t\n`/\\\\]*-win32" archives "${text}")
  if(NOT archives AND document IN_LIST naming)
    string(APPEND faults "${document} names no release archive\n")
  endif()
  # The versions korrin-host prints: a version resource's and its own.
  string(REGEX MATCHALL "(FileVersion|korrin-host) [0-9]+\\.[0-9.]*[0-9]" shown "${text}")
  foreach(line ${shown})
    string(REGEX REPLACE " .*" "" what "${line}")
    if(NOT line STREQUAL "${what} ${VERSION}")
      string(APPEND faults "${document} shows ${line}\n")
    endif()
  endforeach()
  foreach(archive ${archives})
    if(NOT archive STREQUAL "KorrinPlugin-${VERSION}-win32")
      string(APPEND faults "${document} names ${archive}\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "the project version is ${VERSION}, but:\n${faults}")
endif()
message(STATUS "CHANGELOG.md, README.md, docs/ and docs/install.txt name version ${VERSION}")
