# Two precompiled headers for the whole build (per configuration): the
# standard library and Qt Core/Gui/Widgets headers that most translation
# units include (cmake/MorvanePch.h, target morvane_pch), and its Core part
# alone (cmake/MorvanePchCore.h, target morvane_pch_core) for the data
# layers, which must not see a Qt Gui or Widgets type. Every C++ target of
# the tree reuses one of them (PRECOMPILE_HEADERS_REUSE_FROM), so each is
# compiled once instead of once per library, and the test runners get the
# shared one as well. A target takes the Core header when its folder sets
# its property MORVANE_PCH to "core" (morvane_core_pch).
#
# A reused header is only taken when the reusing compile agrees with the
# one that built it: the same flags (hence -fPIC for every target), and no
# macro defined differently that the header looks at. The header is
# therefore built without any -D of a package target; Qt's QT_*_LIB macros,
# which differ between targets, are looked at only by QtTest, which stays
# out of it. CMake adds -Winvalid-pch and the project targets build with
# -Werror, so a target whose flags drift apart fails to build instead of
# silently compiling without the header.

function(morvane_pch_target target header)
  add_library(${target} OBJECT ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/MorvanePch.cpp)
  foreach(qt Qt6::Platform ${ARGN})
    target_include_directories(${target} SYSTEM PRIVATE
      $<TARGET_PROPERTY:${qt},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_precompile_headers(${target} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${header})
  # Qt defines QT_NO_DEBUG for every target outside Debug builds (the
  # optimised `bench` build); the header must be built with it too, or no
  # target of such a build could take it.
  target_compile_definitions(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  morvane_warnings(${target})
endfunction()
morvane_pch_target(morvane_pch MorvanePch.h Qt6::Core Qt6::Gui Qt6::Widgets)
morvane_pch_target(morvane_pch_core MorvanePchCore.h Qt6::Core)

# Marks targets of the data layers: they take the Core header. Such a
# target must link nothing of Qt Gui or Widgets either, so that no include
# folder of theirs is on its command line.
function(morvane_core_pch)
  set_target_properties(${ARGN} PROPERTIES MORVANE_PCH core)
endfunction()

# TRUE in `out` when `target` links Qt, directly or through targets of the
# tree. A program without Qt (the OpenCV tools) cannot take the header: every
# source that includes Qt refers to Qt's version tag, which only Qt's
# library defines.
function(morvane_links_qt target out)
  set(found FALSE)
  set(queue ${target})
  set(seen "")
  while(queue AND NOT found)
    list(POP_FRONT queue t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t MATCHES "^Qt6::")
      set(found TRUE)
      break()
    endif()
    get_target_property(imported ${t} IMPORTED)
    if(imported)
      continue()
    endif()
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(deps ${t} ${prop})
      if(deps)
        foreach(d IN LISTS deps)
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" d "${d}")
          if(NOT d MATCHES "^\\$<")
            list(APPEND queue ${d})
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Gives every C++ target below `dir` that uses Qt its header. Called
# once at the end of the top-level CMakeLists.txt, so targets added later in
# any folder get it without an edit of their own.
function(morvane_reuse_pch dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    if(t MATCHES "^morvane_pch(_core)?$")
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    if(own)
      message(FATAL_ERROR "${t} has precompiled headers of its own; every target reuses morvane_pch or morvane_pch_core")
    endif()
    morvane_links_qt(${t} qt)
    if(qt)
      get_target_property(kind ${t} MORVANE_PCH)
      if(kind STREQUAL "core")
        set_property(TARGET ${t} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM morvane_pch_core)
      else()
        set_property(TARGET ${t} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM morvane_pch)
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    morvane_reuse_pch(${sub})
  endforeach()
endfunction()
