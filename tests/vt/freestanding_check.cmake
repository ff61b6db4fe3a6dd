# Compiles every console and advert source, and the door's pieces that
# TWAD.COM is to share (the drop-file reader, the ANSI.SYS encoder for a
# buffer of its own, code page 437, the palette, the key decoder and
# reader), as 16-bit freestanding code.
file(GLOB sources ${SOURCE_DIR}/console/*.cpp ${SOURCE_DIR}/advert/*.cpp)
list(APPEND sources ${SOURCE_DIR}/platform/door/drop_file.cpp ${SOURCE_DIR}/tests/vt/freestanding_encoder.cpp
     ${SOURCE_DIR}/platform/common/cp437.cpp ${SOURCE_DIR}/platform/vt/palette.cpp ${SOURCE_DIR}/platform/vt/terminal_view.cpp
     ${SOURCE_DIR}/platform/common/key_buffer.cpp ${SOURCE_DIR}/platform/vt/key_decoder.cpp
     ${SOURCE_DIR}/platform/vt/key_reader.cpp)
file(MAKE_DIRECTORY ${OUT_DIR})
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME_WE)
  execute_process(
    COMMAND ${CXX} -std=c++17 -m16 -march=i386 -mno-sse -mno-mmx -mfpmath=387 -Os
            -ffreestanding -fno-exceptions -fno-rtti -nostdlib -nostdinc++ -Wall -Werror
            -c ${source} -o ${OUT_DIR}/${name}.o
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${source} does not build freestanding")
  endif()
endforeach()
