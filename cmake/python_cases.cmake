# The cases of a Python suite, read from the suite itself: its case_
# functions in the order written, so that each case is named once. Adding
# one makes the build configure again.
function(twad_python_cases variable suite)
  file(STRINGS ${suite} lines REGEX "^def case_[a-z0-9_]+\\(")
  set(cases)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^def case_([a-z0-9_]+)\\(.*" "\\1" case "${line}")
    list(APPEND cases ${case})
  endforeach()
  if(NOT cases)
    message(FATAL_ERROR "${suite} has no case_ functions")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${suite})
  set(${variable} ${cases} PARENT_SCOPE)
endfunction()
