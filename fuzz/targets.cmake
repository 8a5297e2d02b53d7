# fuzz/<name>.cpp -> libFuzzer executable fuzz_<name>; fuzz/corpus/<name>/ holds its seeds and
# fuzz/<name>.dict its dictionary, when there is one. Built only with SHELL_FUZZ (clang).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "SHELL_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()
set(FUZZ_TARGETS)
file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
foreach(f ${FUZZ_SOURCES})
  get_filename_component(name ${f} NAME_WE)
  add_executable(fuzz_${name} ${f})
  target_link_libraries(fuzz_${name} PRIVATE ${SHELL_LINK} shell)
  # The script-surface target shares the call maker of the sweep test in tests/support.
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(fuzz_${name} PRIVATE SHELL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SHELL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  list(APPEND FUZZ_TARGETS fuzz_${name})
endforeach()
# The script-surface world opens the sweep bundle.
if(TARGET fuzz_script_surface AND TARGET fixture_sweep)
  add_dependencies(fuzz_script_surface fixture_sweep)
endif()
add_custom_target(fuzz_all DEPENDS ${FUZZ_TARGETS})
