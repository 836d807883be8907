# A built tree configured a second time builds nothing: configure and build a
# small tree made with the project's own target helpers (a plug-in with its
# version-script map), configure it again and ask Ninja what it would do.
# Then a change of the plug-in's exports must still relink it, so the map stays
# a link dependency.
#   cmake -DQV_CMAKE_DIR=<cmake dir> -DWORK_DIR=<scratch dir> -DCXX=<compiler> -P SecondConfigure.cmake
foreach(v QV_CMAKE_DIR WORK_DIR CXX)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()

set(src ${WORK_DIR}/src)
set(bin ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${src})
file(WRITE ${src}/plugin.cpp "extern \"C\" __attribute__((visibility(\"default\"))) int InitAppScreen() { return 1; }\n")
file(WRITE ${src}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(second_configure LANGUAGES CXX)
set(QV_BUILD_TESTS OFF)
set(QV_BIN_DIR \${CMAKE_BINARY_DIR}/bin)
list(APPEND CMAKE_MODULE_PATH \"${QV_CMAKE_DIR}\")
include(QvTargets)
add_library(qv_contract INTERFACE)
if(NOT DEFINED EXPORTS)
  set(EXPORTS InitAppScreen)
endif()
qv_add_plugin(tiny SOURCES plugin.cpp EXPORTS \${EXPORTS})
")

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# What Ninja would run now, one edge a line (empty when nothing).
function(pending result)
  run("ninja -n" ${CMAKE_COMMAND} --build ${bin} -- -n -d explain)
  string(REGEX MATCHALL "\\[[0-9]+/[0-9]+\\][^\n]*" edges "${out}")
  set(${result} "${edges}" PARENT_SCOPE)
endfunction()

run("first configure" ${CMAKE_COMMAND} -S ${src} -B ${bin} -G Ninja -DCMAKE_CXX_COMPILER=${CXX})
run("first build" ${CMAKE_COMMAND} --build ${bin})
run("second configure" ${CMAKE_COMMAND} -S ${src} -B ${bin})
pending(edges)
if(edges)
  message(FATAL_ERROR "the second build of an unchanged tree would still run:\n${edges}")
endif()

run("configure with another export" ${CMAKE_COMMAND} -S ${src} -B ${bin} "-DEXPORTS=InitAppScreen\\;DeInitAppScreen")
pending(edges)
if(NOT edges MATCHES "Linking")
  message(FATAL_ERROR "a changed export list did not relink the plug-in:\n${edges}")
endif()
message(STATUS "second configure builds nothing; a changed map relinks")
