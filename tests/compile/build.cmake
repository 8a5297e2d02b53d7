# The binding layer decides at compile time whether a type travels as a value or as a host object,
# and refuses to guess. Each case compiles BindingChoice.cpp with the layer's own flags; the
# refused ones pass only when they fail with the assertion that names their fault (the wording
# of the assertion's line differs between g++ and clang).
set(BINDING_CHOICE_CASES
  "0|accepted|"
  "1|value-parameter-out-of-sight|parameter type cannot come from a script"
  "2|value-result-out-of-sight|result type cannot go to a script"
  "3|undeclared-class|not a host class"
  "4|value-and-host-class|a parameter type is either a value or a host class")
foreach(entry ${BINDING_CHOICE_CASES})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 check)
  list(GET parts 1 name)
  list(GET parts 2 expected)
  add_test(NAME BindingChoice.${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only "$<TARGET_PROPERTY:lua,COMPILE_OPTIONS>"
      "-I$<JOIN:$<TARGET_PROPERTY:lua,INCLUDE_DIRECTORIES>,;-I>" -I${CMAKE_CURRENT_LIST_DIR}
      -DCHECK=${check} ${CMAKE_CURRENT_LIST_DIR}/BindingChoice.cpp
    COMMAND_EXPAND_LISTS)
  set_tests_properties(BindingChoice.${name} PROPERTIES LABELS compile)
  if(expected)
    set_tests_properties(BindingChoice.${name} PROPERTIES PASS_REGULAR_EXPRESSION "static.assert(ion)? failed[^\n]*${expected}")
  endif()
endforeach()
