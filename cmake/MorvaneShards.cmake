# Run after a test runner is linked (cmake -P): lists the runner's cases and
# writes the ctest file that registers the runner as shards of about
# PER_SHARD cases each. Each shard is one process running its share of the
# cases through GoogleTest's own sharding (GTEST_TOTAL_SHARDS and
# GTEST_SHARD_INDEX), so Qt, the fonts and the sanitizer runtime are loaded
# once per shard instead of once per case.
#
# Input variables: RUNNER (path of the executable), NAME (test name prefix),
# OUT (file to write), PER_SHARD, CASE_SECONDS (rough time of one case, for
# the COST that orders a first run), LABELS, TIMEOUT, WORKDIR; optional
# PLATFORM, the value of QT_QPA_PLATFORM for the shards ("offscreen" unless
# given, e.g. "offscreen:configfile=<screen.json>").
foreach(var RUNNER NAME OUT PER_SHARD CASE_SECONDS LABELS TIMEOUT WORKDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MorvaneShards.cmake: ${var} is not set")
  endif()
endforeach()

if(NOT PLATFORM)
  set(PLATFORM offscreen)
endif()

file(REMOVE "${OUT}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "${RUNNER}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE rc
  TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${RUNNER} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
endif()

# Suite lines start at the margin, case lines are indented by two spaces.
# Disabled cases and suites are left out of the count, as GoogleTest leaves
# them out when it deals the cases to the shards.
string(REPLACE "\n" ";" lines "${listing}")
set(cases 0)
set(suite_disabled FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][^ ]*)\\.")
    if(CMAKE_MATCH_1 MATCHES "^DISABLED_|/DISABLED_")
      set(suite_disabled TRUE)
    else()
      set(suite_disabled FALSE)
    endif()
  elseif(line MATCHES "^  ([^ ]+)")
    if(NOT suite_disabled AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      math(EXPR cases "${cases} + 1")
    endif()
  endif()
endforeach()

math(EXPR shards "(${cases} + ${PER_SHARD} - 1) / ${PER_SHARD}")
if(shards LESS 1)
  set(shards 1)
endif()

# ctest starts the tests of higher COST first when it has no times of its
# own yet; whole seconds are enough for the order.
math(EXPR cost "(${cases} / ${shards}) * ${CASE_SECONDS}" OUTPUT_FORMAT DECIMAL)

set(text "# Written by cmake/MorvaneShards.cmake from the case list of ${NAME}: ${cases} cases.\n")
math(EXPR last "${shards} - 1")
foreach(i RANGE ${last})
  math(EXPR n "${i} + 1")
  set(test "${NAME}/${n}of${shards}")
  string(APPEND text
    "add_test([=[${test}]=] [=[${RUNNER}]=])\n"
    "set_tests_properties([=[${test}]=] PROPERTIES\n"
    "  LABELS [=[${LABELS}]=]\n"
    "  TIMEOUT ${TIMEOUT}\n"
    "  COST ${cost}\n"
    "  WORKING_DIRECTORY [=[${WORKDIR}]=]\n"
    "  ENVIRONMENT [=[QT_QPA_PLATFORM=${PLATFORM};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}]=])\n")
endforeach()
file(WRITE "${OUT}" "${text}")
