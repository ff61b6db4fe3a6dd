# Fails when any object that goes into TWAD.COM holds an x87 instruction:
# the program must run on a 386 or 486SX without a coprocessor.
# usage: cmake -DOBJDUMP=... -DFILES="a;b" -P no_x87.cmake
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn -M i8086 ${FILES}
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${FILES}")
endif()
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(instructions 0)
set(found "")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *[0-9a-f]+:\t([a-z0-9]+)")
    math(EXPR instructions "${instructions} + 1")
    # Every x87 mnemonic starts with f; wait waits for the coprocessor.
    if(CMAKE_MATCH_1 MATCHES "^f" OR CMAKE_MATCH_1 STREQUAL "wait")
      string(APPEND found "${line}\n")
    endif()
  endif()
endforeach()
if(instructions LESS 1000)
  message(FATAL_ERROR "only ${instructions} instructions read: not the program's code")
endif()
if(NOT found STREQUAL "")
  message(FATAL_ERROR "x87 instructions:\n${found}")
endif()
message(STATUS "${instructions} instructions, none for the coprocessor")
