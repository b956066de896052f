# The soak's record and lockstep_compare, natively: one seed recorded twice gives the same
# record (no address, no time in it), and a record with one wrong result is a mismatch that
# names the method, the call, and both values; a record whose draws differ is out of step.
#   cmake -DSOAK=... -DCOMPARE=... -DWORK=DIR -P lockstep_test.cmake
file(MAKE_DIRECTORY "${WORK}")
foreach(run a b)
  execute_process(COMMAND "${SOAK}" --calls 3000 --seed 5 --record "${WORK}/${run}.record"
    RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "soak --record (${run}) exited ${rc}")
  endif()
endforeach()

execute_process(COMMAND "${COMPARE}" "${WORK}/a.record" "${WORK}/b.record"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "3000 calls compared, 0 mismatches")
  message(FATAL_ERROR "one seed, two records that differ (exit ${rc}):\n${out}")
endif()

# The first CloneString call with a non-empty text: its result loses its last byte.
file(STRINGS "${WORK}/a.record" lines)
set(wrong "")
set(changed "")
foreach(line IN LISTS lines)
  if(NOT changed AND
     line MATCHES "^(([0-9]+)\tCloneString\t[^\t]*\ts:1:[0-9A-F]+:)([0-9]+):([0-9A-F]*)(\t.*)$")
    set(head "${CMAKE_MATCH_1}")
    set(call "${CMAKE_MATCH_2}")
    set(length "${CMAKE_MATCH_3}")
    set(hex "${CMAKE_MATCH_4}")
    set(tail "${CMAKE_MATCH_5}")
    string(LENGTH "${hex}" digits)
    math(EXPR whole "${length} * 2")
    if(length GREATER 1 AND digits EQUAL whole)
      math(EXPR shorter "${length} - 1")
      math(EXPR keep "${digits} - 2")
      string(SUBSTRING "${hex}" 0 ${keep} cut)
      set(line "${head}${shorter}:${cut}${tail}")
      set(changed "${call}")
    endif()
  endif()
  string(APPEND wrong "${line}\n")
endforeach()
if(NOT changed)
  message(FATAL_ERROR "no CloneString call with a short text in the record")
endif()
file(WRITE "${WORK}/wrong.record" "${wrong}")

execute_process(COMMAND "${COMPARE}" "${WORK}/a.record" "${WORK}/wrong.record"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 1 OR NOT out MATCHES "MISMATCH, seed 5, call ${changed}: CloneString\n"
   OR NOT out MATCHES "result:" OR NOT out MATCHES "1 mismatch\n")
  message(FATAL_ERROR "a wrong CloneString result not named (exit ${rc}):\n${out}")
endif()
message(STATUS "${out}")

# The tenth call drew another integer: the two runs are out of step from there on.
file(STRINGS "${WORK}/wrong.record" wrongLines)
list(GET wrongLines 10 tenth)
string(REGEX REPLACE "=i:(-?[0-9]+)" "=i:1\\1" other "${tenth}")
if(other STREQUAL tenth)
  string(REGEX REPLACE "\t[^\t]*\t" "\tLogicalShift\t" other "${tenth}")
endif()
string(REPLACE "${tenth}" "${other}" drifted "${wrong}")
file(WRITE "${WORK}/drifted.record" "${drifted}")
execute_process(COMMAND "${COMPARE}" "${WORK}/wrong.record" "${WORK}/drifted.record"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 1 OR NOT out MATCHES "OUT OF STEP, seed 5, line 11: the two runs drew different calls")
  message(FATAL_ERROR "a record drawn otherwise not out of step (exit ${rc}):\n${out}")
endif()
