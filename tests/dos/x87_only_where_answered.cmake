# Fails when an object that goes into TWAD.COM holds an x87 instruction
# anywhere but in the one that looks for a coprocessor first and uses it
# only when one answered: the program must run on a 386 or 486SX without
# one. Fails too when that object holds none, since the check would then
# be reading the wrong code.
# usage: cmake -DOBJDUMP=... -DFILES="a;b" -DALLOWED=object-name -P x87_only_where_answered.cmake
execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn -M i8086 ${FILES}
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${FILES}")
endif()
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(instructions 0)
set(allowed_x87 0)
set(found "")
set(object "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ :]+):[ \t]+file format")
    set(object "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ *[0-9a-f]+:\t([a-z0-9]+)")
    math(EXPR instructions "${instructions} + 1")
    # Every x87 mnemonic starts with f; wait waits for the coprocessor.
    if(CMAKE_MATCH_1 MATCHES "^f" OR CMAKE_MATCH_1 STREQUAL "wait")
      if(object STREQUAL ALLOWED)
        math(EXPR allowed_x87 "${allowed_x87} + 1")
      else()
        string(APPEND found "${object}: ${line}\n")
      endif()
    endif()
  endif()
endforeach()
if(instructions LESS 1000)
  message(FATAL_ERROR "only ${instructions} instructions read: not the program's code")
endif()
if(NOT found STREQUAL "")
  message(FATAL_ERROR "x87 instructions outside ${ALLOWED}:\n${found}")
endif()
if(allowed_x87 EQUAL 0)
  message(FATAL_ERROR "no x87 instruction in ${ALLOWED}: not the object that uses the coprocessor")
endif()
message(STATUS "${instructions} instructions; the ${allowed_x87} for the coprocessor all in ${ALLOWED}")
