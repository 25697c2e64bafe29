# One precompiled header for the whole build (per configuration): the
# standard library and Qt Core/Gui/Widgets headers that most translation
# units include (cmake/MorvanePch.h). Every C++ target of the tree reuses it
# (PRECOMPILE_HEADERS_REUSE_FROM), so it is compiled once instead of once
# per library, and the test runners get it as well.
#
# A reused header is only taken when the reusing compile agrees with the
# one that built it: the same flags (hence -fPIC for every target), and no
# macro defined differently that the header looks at. The header is
# therefore built without any -D of a package target; Qt's QT_*_LIB macros,
# which differ between targets, are looked at only by QtTest, which stays
# out of it. CMake adds -Winvalid-pch and the project targets build with
# -Werror, so a target whose flags drift apart fails to build instead of
# silently compiling without the header.

add_library(morvane_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/MorvanePch.cpp)
foreach(qt Qt6::Platform Qt6::Core Qt6::Gui Qt6::Widgets)
  target_include_directories(morvane_pch SYSTEM PRIVATE
    $<TARGET_PROPERTY:${qt},INTERFACE_INCLUDE_DIRECTORIES>)
endforeach()
target_precompile_headers(morvane_pch PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MorvanePch.h)
# Qt defines QT_NO_DEBUG for every target that uses it outside Debug builds;
# the header is built with it too, or no optimised build could reuse it.
target_compile_definitions(morvane_pch PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
morvane_warnings(morvane_pch)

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

# Gives every C++ target below `dir` that uses Qt the shared header. Called
# once at the end of the top-level CMakeLists.txt, so targets added later in
# any folder get it without an edit of their own.
function(morvane_reuse_pch dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    if(t STREQUAL "morvane_pch")
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    if(own)
      message(FATAL_ERROR "${t} has precompiled headers of its own; every target reuses morvane_pch")
    endif()
    morvane_links_qt(${t} qt)
    if(qt)
      set_property(TARGET ${t} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM morvane_pch)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    morvane_reuse_pch(${sub})
  endforeach()
endfunction()
