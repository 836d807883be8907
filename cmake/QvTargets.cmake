# Helpers shared by every directory of the build.

# qv_add_gtest(<target> [WIDGETS] [SMALL_SCREEN <filter>] SOURCES ... LIBS ...)
# A GoogleTest executable whose cases ctest lists one by one. WIDGETS gives it a
# main that holds one QApplication; widget tests run offscreen, so no display
# is needed anywhere the tests run. SMALL_SCREEN runs the cases the gtest filter
# names a second time on a 1024 by 768 screen (named "<case>@1024x768"), the
# smallest one windows must fit.
function(qv_add_gtest target)
  if(NOT QV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "WIDGETS" "SMALL_SCREEN" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_WIDGETS)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} qv_widget_test_main GTest::gtest)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  if(ARG_SMALL_SCREEN)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      TEST_FILTER "${ARG_SMALL_SCREEN}"
      TEST_SUFFIX "@1024x768"
      EXTRA_ARGS --qv-screen=1024x768
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  endif()
endfunction()

# qv_write_if_changed(<file> <text>)
# Writes the file only when its text differs, so that what depends on it is
# not rebuilt by a configure that changed nothing.
function(qv_write_if_changed file text)
  if(EXISTS ${file})
    file(READ ${file} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${file} "${text}")
endfunction()

# qv_add_plugin(<name> SOURCES ... LIBS ... [EXPORTS ...] [OUTPUT_DIRECTORY dir])
# A plug-in or command library: loaded with dlopen, named exactly as the
# deliverable (no "lib" prefix), placed next to qvhost. A version script keeps
# everything but its exports (by default the five plug-in exports) local, so
# that libraries linking the same static units never bind to each other's copies.
set(QV_PLUGIN_EXPORTS InitAppScreen DeInitAppScreen GetSupportedQvExtentionCount GetSupportedQvExtention GetQvExtention)
function(qv_add_plugin name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;LIBS;EXPORTS" ${ARGN})
  if(NOT ARG_EXPORTS)
    set(ARG_EXPORTS ${QV_PLUGIN_EXPORTS})
  endif()
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${QV_BIN_DIR})
  endif()
  list(JOIN ARG_EXPORTS "; " exports)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  # The map is a link dependency: rewriting it unchanged on every configure
  # would relink every plug-in of a built tree.
  qv_write_if_changed(${map} "{ global: ${exports}; local: *; };\n")
  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
    LINK_DEPENDS ${map})
  target_link_libraries(${name} PRIVATE qv_contract ${ARG_LIBS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--version-script=${map})
endfunction()
