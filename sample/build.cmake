# The sample game as the build lays it out:
#   <build>/sample/package      the packaged resources: scripts, configuration, text table, bundles
#   <build>/sample/server       what the update server hands out: the patch archive and its entry
file(GLOB_RECURSE SAMPLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sample/package/* ${CMAKE_SOURCE_DIR}/sample/package-src/*
  ${CMAKE_SOURCE_DIR}/sample/patches/*)
set(SAMPLE_OUT ${CMAKE_BINARY_DIR}/sample)
add_custom_command(
  OUTPUT ${SAMPLE_OUT}/package/data/data ${SAMPLE_OUT}/server/1to2.json
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SAMPLE_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/sample/package ${SAMPLE_OUT}/package
  COMMAND $<TARGET_FILE:shelltool> pack ${CMAKE_SOURCE_DIR}/sample/package-src ${SAMPLE_OUT}/package/data
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_OUT}/server
  COMMAND $<TARGET_FILE:shelltool> patch ${CMAKE_SOURCE_DIR}/sample/patches/2 ${SAMPLE_OUT}/server/1to2.zip > ${SAMPLE_OUT}/server/1to2.json
  DEPENDS shelltool ${SAMPLE_SOURCES}
  COMMENT "Laying out the sample package and its patch")
add_custom_target(sample_package ALL DEPENDS ${SAMPLE_OUT}/package/data/data ${SAMPLE_OUT}/server/1to2.json)
