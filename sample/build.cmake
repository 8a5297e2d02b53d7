# The sample game as the build lays it out:
#   <build>/sample/package      the packaged resources: scripts, configuration, text table, bundles
#   <build>/sample/server       what the update server hands out: the patch archive and its entry
file(GLOB_RECURSE SAMPLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sample/package/* ${CMAKE_SOURCE_DIR}/sample/package-src/*
  ${CMAKE_SOURCE_DIR}/sample/patches/*)
set(SAMPLE_OUT ${CMAKE_BINARY_DIR}/sample)
set(SAMPLE_MUSIC ${CMAKE_BINARY_DIR}/sample-media/theme.bytes)
# The bundle sources as packed: the repository's, plus the cutscene's video made by shelltool.
set(SAMPLE_SRC_STAGED ${CMAKE_BINARY_DIR}/sample-media/package-src)

# The patch also brings 4 MiB of music that does not compress, so its download takes a few blocks.
# It is made here (the same bytes every time) rather than kept in the repository.
add_custom_command(
  OUTPUT ${SAMPLE_MUSIC}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sample-media
  COMMAND sh -c "head -c 4194304 /dev/zero | openssl enc -aes-128-ctr -nosalt -K 00112233445566778899aabbccddeeff -iv 00000000000000000000000000000000 > '${SAMPLE_MUSIC}'"
  VERBATIM
  COMMENT "Making the sample patch's music")

add_custom_command(
  OUTPUT ${SAMPLE_OUT}/package/data/data ${SAMPLE_OUT}/server/1to2.json
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SAMPLE_OUT} ${SAMPLE_SRC_STAGED}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/sample/package ${SAMPLE_OUT}/package
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/sample/package-src ${SAMPLE_SRC_STAGED}
  COMMAND $<TARGET_FILE:shelltool> mp4 4 ${SAMPLE_SRC_STAGED}/Assets/Zarvo/Res/Timeline/intro.mp4
  COMMAND $<TARGET_FILE:shelltool> pack ${SAMPLE_SRC_STAGED} ${SAMPLE_OUT}/package/data
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_OUT}/server ${SAMPLE_OUT}/patch-src/2/res/music
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/sample/patches/2 ${SAMPLE_OUT}/patch-src/2
  COMMAND ${CMAKE_COMMAND} -E copy ${SAMPLE_MUSIC} ${SAMPLE_OUT}/patch-src/2/res/music/theme.bytes
  COMMAND $<TARGET_FILE:shelltool> patch ${SAMPLE_OUT}/patch-src/2 ${SAMPLE_OUT}/server/1to2.zip > ${SAMPLE_OUT}/server/1to2.json
  DEPENDS shelltool ${SAMPLE_SOURCES} ${SAMPLE_MUSIC}
  COMMENT "Laying out the sample package and its patch")
add_custom_target(sample_package ALL DEPENDS ${SAMPLE_OUT}/package/data/data ${SAMPLE_OUT}/server/1to2.json)
# The test folders and benchmarks that run over the laid-out sample.
list(APPEND SHELL_TEST_FIXTURES_e2e sample_package)
list(APPEND SHELL_BENCH_FIXTURES_boot_start sample_package)
