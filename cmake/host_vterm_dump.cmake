# The Unix door tests' libvterm reader (tests/door/vterm_dump.cpp), built
# for this machine in a tree whose compiler builds for another (DOS,
# Windows), where the door tests' checks read a caller's screen with it:
# VTERM_DUMP, made by the target host_vterm_dump.
find_program(HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_library(HOST_VTERM vterm PATHS /usr/lib/x86_64-linux-gnu /usr/lib NO_CMAKE_FIND_ROOT_PATH)
if(NOT HOST_VTERM)
  message(FATAL_ERROR "The door tests read the caller's screen with libvterm: install libvterm-dev")
endif()
set(VTERM_DUMP ${PROJECT_BINARY_DIR}/tests/door/vterm_dump)
add_custom_command(OUTPUT ${VTERM_DUMP}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/tests/door
                   COMMAND ${HOST_CXX} -O2 -o ${VTERM_DUMP} ${PROJECT_SOURCE_DIR}/tests/door/vterm_dump.cpp ${HOST_VTERM}
                   DEPENDS ${PROJECT_SOURCE_DIR}/tests/door/vterm_dump.cpp VERBATIM)
add_custom_target(host_vterm_dump ALL DEPENDS ${VTERM_DUMP})
