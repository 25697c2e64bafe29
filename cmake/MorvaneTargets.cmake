# Helpers shared by every folder of the tree.
#
# morvane_library(<target> [EXCLUDE <file>...] [PUBLIC_DEPS <dep>...])
#   A static library from the .cpp/.h files of the current folder and its
#   sub-folders (a sub-folder named tests/ is left out). A folder that has
#   no sources yet becomes an INTERFACE library carrying the same deps.
#   Every target reuses the one precompiled header of cmake/MorvanePch.cmake;
#   the PCH keyword of earlier calls is accepted and has no effect.
#
# morvane_tests(<library> LABEL <label> [APP core|gui|widgets] [DEPS <dep>...]
#               [SHARD_CASES <n>] [CASE_SECONDS <s>])
#   One GoogleTest executable from tests/*.cpp, registered with ctest as a
#   few shards under the given label (morvane_test_shards).
#
# morvane_test_shards(<runner> LABEL <label> [PER_SHARD <n>] [CASE_SECONDS <s>]
#                     [TIMEOUT <s>] [PLATFORM <qpa>])
#   Registers a GoogleTest runner with ctest as shards of about <n> cases
#   (40 by default, at least one shard), named <runner>/<i>of<count>. The
#   cases are counted after every link of the runner, so a new test file or
#   case needs no edit here. <s>, the rough time of one case (1 by default),
#   gives the shards their ctest COST, so that on a first run (no timings
#   recorded yet) the slow runners' shards start first; later runs use the
#   times ctest recorded. <qpa> is the shards' QT_QPA_PLATFORM ("offscreen"
#   unless given).

set(MORVANE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

function(morvane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(MORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# With Ninja, the moc step only reruns when a file it already knows
# changes; a header added to a globbed folder would be missed until a clean
# build. When the header list of a target changes, drop the moc step's
# time stamp so that it runs again.
function(morvane_autogen_watch target)
  set(hdrs ${ARGN})
  list(FILTER hdrs INCLUDE REGEX "\\.h$")
  set(key MORVANE_HEADERS_${target})
  if(DEFINED CACHE{${key}} AND NOT "$CACHE{${key}}" STREQUAL "${hdrs}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
  set(${key} "${hdrs}" CACHE INTERNAL "")
endfunction()

function(morvane_library target)
  cmake_parse_arguments(ML "PCH" "" "EXCLUDE;PUBLIC_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/tests/")
  list(FILTER srcs EXCLUDE REGEX "/resources/")
  foreach(ex IN LISTS ML_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(cpps)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ML_PUBLIC_DEPS})
    morvane_warnings(${target})
    morvane_autogen_watch(${target} ${srcs})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ML_PUBLIC_DEPS})
  endif()
endfunction()

function(morvane_tests lib)
  if(NOT MORVANE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(MT "" "LABEL;APP;SHARD_CASES;CASE_SECONDS" "DEPS" ${ARGN})
  file(GLOB test_srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
  set(cpps ${test_srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    return()
  endif()
  if(NOT MT_APP)
    set(MT_APP gui)
  endif()
  set(exe ${lib}_tests)
  add_executable(${exe} ${test_srcs})
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${exe} PRIVATE ${lib} ${MT_DEPS}
    morvane_testmain_${MT_APP} GTest::gtest GTest::gmock)
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  target_compile_definitions(${exe} PRIVATE
    MORVANE_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    MORVANE_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  morvane_warnings(${exe})
  morvane_autogen_watch(${exe} ${test_srcs})
  morvane_test_shards(${exe} LABEL ${MT_LABEL} PER_SHARD "${MT_SHARD_CASES}" CASE_SECONDS "${MT_CASE_SECONDS}")
endfunction()

set(MORVANE_SHARD_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/MorvaneShards.cmake)

function(morvane_test_shards exe)
  cmake_parse_arguments(TS "" "LABEL;PER_SHARD;CASE_SECONDS;TIMEOUT;PLATFORM" "" ${ARGN})
  if(NOT TS_PER_SHARD)
    set(TS_PER_SHARD 40)
  endif()
  if(NOT TS_CASE_SECONDS)
    set(TS_CASE_SECONDS 1)
  endif()
  if(NOT TS_TIMEOUT)
    set(TS_TIMEOUT 300)
  endif()
  set(shards_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_shards.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake)
  # The rest of the runners' set-up (fonts, locale, sanitizer options) is
  # built into testsupport/TestMain.cpp, so a runner started by hand behaves
  # as under ctest.
  add_custom_command(TARGET ${exe} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D RUNNER=$<TARGET_FILE:${exe}>
      -D NAME=${exe}
      -D OUT=${shards_file}
      -D PER_SHARD=${TS_PER_SHARD}
      -D CASE_SECONDS=${TS_CASE_SECONDS}
      -D LABELS=${TS_LABEL}
      -D TIMEOUT=${TS_TIMEOUT}
      -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR}
      -D PLATFORM=${TS_PLATFORM}
      -P ${MORVANE_SHARD_SCRIPT}
    BYPRODUCTS ${shards_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${shards_file}\")\n"
    "  include(\"${shards_file}\")\n"
    "else()\n"
    "  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
