# Runs the layer check on a small tree it writes, so a check that lets a wrong include through (or
# flags a right one) fails here, not only on the day someone needs it. Run as
#   cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -P cmake/CheckLayersTest.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "give -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder>")
endif()

# Each case: a file below src/, the header it includes, and what the check says of it ("" = nothing).
set(cases
  "engine/util/Low.h|engine/core/Object.h|engine/util/Low.h (engine/util, layer 0) includes engine/core (layer 1): #include \"engine/core/Object.h\""
  "engine/web/Fetch.cpp|engine/assets/Asset.h|engine/web/Fetch.cpp (engine/web, layer 2) includes engine/assets (layer 2)"
  "engine/scene/Grid.cpp|engine/ui/Panel.h|engine/scene/Grid.cpp (engine/scene, layer 3) includes engine/ui (layer 4)"
  "app/Boot.cpp|update/Flow.h|app/Boot.cpp (app, layer 2) includes update (layer 5)"
  "engine/extra/Odd.h|engine/util/Low.h|engine/extra/Odd.h: folder 'engine/extra' has no layer"
  "engine/Loose.h|engine/util/Low.h|engine/Loose.h: folder 'engine/' has no layer"
  "engine/ui/Panel.h|engine/util/Low.h|"
  "engine/ui/Other.h|engine/ui/Panel.h|"
  "engine/render/Mesh.h|nlohmann/json.hpp|"
  "app/Uses.cpp|engine/ui/Panel.h|"
  "main.cpp|app/Start.h|"
)

function(write_tree keepWrong)
  file(REMOVE_RECURSE ${WORK_DIR})
  foreach(c ${cases})
    string(REPLACE "|" ";" parts "${c}")
    list(GET parts 0 file)
    list(GET parts 1 header)
    list(GET parts 2 says)
    if(keepWrong OR says STREQUAL "")
      file(WRITE ${WORK_DIR}/src/${file} "#pragma once\n#include \"${header}\"\n")
    endif()
  endforeach()
endfunction()

function(run_check result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${SOURCE_DIR}/cmake/CheckLayers.cmake
                  RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake wraps long messages; compare with every run of white space as one space.
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${out}${err}")
  set(${result} ${r} PARENT_SCOPE)
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

set(failures 0)
function(fail what)
  message(SEND_ERROR "${what}")
  math(EXPR n "${failures} + 1")
  set(failures ${n} PARENT_SCOPE)
endfunction()

# With the wrong includes: each is reported, naming both folders, and nothing else is.
write_tree(ON)
run_check(result text)
if(result EQUAL 0)
  fail("the check passed a tree with wrong includes")
endif()
set(wrong 0)
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 file)
  list(GET parts 2 says)
  if(says STREQUAL "")
    string(FIND "${text}" "${file} (" at)
    string(FIND "${text}" "${file}: " at2)
    if(NOT at EQUAL -1 OR NOT at2 EQUAL -1)
      fail("reported although right: ${file}\n  output: ${text}")
    endif()
  else()
    math(EXPR wrong "${wrong} + 1")
    string(FIND "${text}" "${says}" at)
    if(at EQUAL -1)
      fail("not reported: ${says}\n  output: ${text}")
    endif()
  endif()
endforeach()
string(FIND "${text}" " ${wrong} include(s) against the layer order" at)
if(at EQUAL -1)
  fail("the count is not ${wrong}: ${text}")
endif()

# With the right includes only: it passes.
write_tree(OFF)
run_check(result text)
string(FIND "${text}" "no include against the layer order" at)
if(NOT result EQUAL 0 OR at EQUAL -1)
  fail("the check failed a tree without wrong includes: ${text}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} expectation(s) of the layer check failed")
endif()
message(STATUS "layer check: ${wrong} wrong includes reported, a right tree passes")
