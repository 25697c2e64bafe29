# Helpers shared by every folder of the tree.
#
# morvane_library(<target> [EXCLUDE <file>...] [PUBLIC_DEPS <dep>...] [PCH])
#   A static library from the .cpp/.h files of the current folder and its
#   sub-folders (a sub-folder named tests/ is left out). A folder that has
#   no sources yet becomes an INTERFACE library carrying the same deps.
#
# morvane_tests(<library> LABEL <label> [APP core|gui|widgets] [DEPS <dep>...])
#   One GoogleTest executable from tests/*.cpp, each test case registered
#   with ctest before it runs, under the given label.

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
    if(ML_PCH)
      target_precompile_headers(${target} PRIVATE
        <QString> <QWidget> <QPainter> <vector> <string> <map> <memory>)
    endif()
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
  cmake_parse_arguments(MT "" "LABEL;APP" "DEPS" ${ARGN})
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
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS ${MT_LABEL}
      TIMEOUT 300
      # One variable only: a list here would be split into separate
      # properties. The rest of the runners' set-up (fonts, locale, sanitizer
      # options) is built into testsupport/TestMain.cpp.
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
