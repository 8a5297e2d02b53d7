# Fails when a folder of src/ includes a header of a folder above it. Run as
#   cmake -DSOURCE_DIR=<repo> -P cmake/CheckLayers.cmake
#
# The layers, lowest first. A folder may include its own headers and those of lower ranks; folders of
# the same rank do not include each other.
#   0  engine                     the engine stand-in
#   1  lua, sdk                   the binding layer and the outside SDK stand-ins, on the engine
#   2  app                        registry, process states, script host, events, jobs
#   3  resources, platform        on app
#   4  network, ui                on those (an error report carries the platform's device facts;
#                                 styled components load their tables through the resources)
#   5  update                     the boot flow, on every subsystem
#   6  wiring, main.cpp           the one place that knows every subsystem and starts the shell
set(RANK_engine 0)
set(RANK_lua 1)
set(RANK_sdk 1)
set(RANK_app 2)
set(RANK_resources 3)
set(RANK_platform 3)
set(RANK_network 4)
set(RANK_ui 4)
set(RANK_update 5)
set(RANK_wiring 6)
set(RANK_main 6)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "give -DSOURCE_DIR=<repository>")
endif()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h.in)
set(violations 0)
foreach(f ${files})
  if(f MATCHES "^([^/]+)/")
    set(from ${CMAKE_MATCH_1})
  else()
    set(from main)  # a file at the top of src/
  endif()
  if(NOT DEFINED RANK_${from})
    message(SEND_ERROR "${f}: folder '${from}' has no layer; add it to cmake/CheckLayers.cmake")
    math(EXPR violations "${violations} + 1")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/src/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" to "${line}")
    if(to STREQUAL from OR NOT DEFINED RANK_${to})
      continue()  # own folder, or a library header such as "nlohmann/json.hpp"
    endif()
    if(NOT RANK_${to} LESS RANK_${from})
      string(STRIP "${line}" line)
      message(SEND_ERROR "${f} (${from}, layer ${RANK_${from}}) includes ${to} (layer ${RANK_${to}}): ${line}")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) against the layer order")
endif()
list(LENGTH files count)
message(STATUS "layers: ${count} files, no include against the layer order")
