# TWAD.ANS, the title as a display file with its SAUCE record, drawn by the
# advertisement itself through the door's encoder: a small program built
# for this machine with its compiler, run by the build. The same rule in
# every tree that ships the file (the Unix programs' and TWAD.ZIP's).
set(TWAD_ANS_SOURCES
  ${CONSOLE_SOURCES} ${ADVERT_SOURCES} platform/common/cp437.cpp platform/vt/renderer.cpp
  platform/vt/palette.cpp platform/vt/terminal_view.cpp platform/ans/sauce.cpp platform/ans/ans_file.cpp)
list(TRANSFORM TWAD_ANS_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
# The headers too: the encoder is one.
file(GLOB TWAD_ANS_HEADERS ${PROJECT_SOURCE_DIR}/console/*.h ${PROJECT_SOURCE_DIR}/advert/*.h
     ${PROJECT_SOURCE_DIR}/platform/common/*.h ${PROJECT_SOURCE_DIR}/platform/vt/*.h ${PROJECT_SOURCE_DIR}/platform/ans/*.h)
set(TWAD_ANS_TOOL ${PROJECT_BINARY_DIR}/twad-ans)
set(TWAD_ANS ${PROJECT_BINARY_DIR}/TWAD.ANS)
add_custom_command(OUTPUT ${TWAD_ANS_TOOL}
                   COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -O2 -o ${TWAD_ANS_TOOL} ${TWAD_ANS_SOURCES}
                   DEPENDS ${TWAD_ANS_SOURCES} ${TWAD_ANS_HEADERS} VERBATIM)
add_custom_command(OUTPUT ${TWAD_ANS} COMMAND ${TWAD_ANS_TOOL} ${TWAD_ANS} DEPENDS ${TWAD_ANS_TOOL} VERBATIM)
add_custom_target(twad_ans ALL DEPENDS ${TWAD_ANS})
if(TARGET twad)
  # Installed with the Unix programs: building twad makes it too.
  add_dependencies(twad twad_ans)
endif()
