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
#
# Inside the engine its sub-folders are layered the same way, from the utilities up to the UI toolkit:
#   0  util                       containers, byte order, texts, colours, the durable writer, MD5, the
#                                 error types: nothing of the engine's own objects
#   1  core                       objects, components, scenes, the frame loop, log, guard, thread pool
#   2  web, assets                requests and downloads; assets, bundles and load operations, on core
#   3  render, media, scene       what is drawn, played or placed: materials, shaders and textures,
#                                 timelines, clips and video, cameras and grids, made of assets
#   4  ui                         the UI toolkit, on all of them (its fonts and sprites are assets)
# Folders outside the engine may include any of its sub-folders.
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

set(RANK_engine/util 0)
set(RANK_engine/core 1)
set(RANK_engine/web 2)
set(RANK_engine/assets 2)
set(RANK_engine/render 3)
set(RANK_engine/media 3)
set(RANK_engine/scene 3)
set(RANK_engine/ui 4)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "give -DSOURCE_DIR=<repository>")
endif()

# The layered folder a path below src/ belongs to: the engine's sub-folder for the engine, else the
# top folder ("main" for a file at the top of src/, "engine/" for one at the top of src/engine/, which
# has no layer: the engine's files live in its sub-folders).
function(layer_folder path out)
  if(path MATCHES "^engine/([^/]+)/")
    set(${out} engine/${CMAKE_MATCH_1} PARENT_SCOPE)
  elseif(path MATCHES "^engine/")
    set(${out} engine/ PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} main PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h.in)
set(violations 0)
foreach(f ${files})
  layer_folder(${f} from)
  if(NOT DEFINED RANK_${from})
    message(SEND_ERROR "${f}: folder '${from}' has no layer; add it to cmake/CheckLayers.cmake")
    math(EXPR violations "${violations} + 1")
    continue()
  endif()
  string(REGEX REPLACE "/.*" "" fromTop ${from})
  file(STRINGS ${SOURCE_DIR}/src/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX REPLACE "/.*" "" to ${header})
    if(NOT DEFINED RANK_${to})
      continue()  # a library header such as "nlohmann/json.hpp"
    endif()
    if(to STREQUAL fromTop)
      if(NOT fromTop STREQUAL "engine")
        continue()  # own folder
      endif()
      layer_folder(${header} to)  # inside the engine its sub-folders have ranks of their own
      if(to STREQUAL from OR NOT DEFINED RANK_${to})
        continue()  # own sub-folder (a sub-folder without a layer is reported by its own files)
      endif()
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
