# Windows with Debian's mingw-w64: twad.exe for the Windows console, 64-bit,
# or 32-bit with TWAD_MINGW_PROCESSOR=i686 (the windows-32 preset).
if(NOT TWAD_MINGW_PROCESSOR)
  set(TWAD_MINGW_PROCESSOR x86_64)
endif()
# Test programs CMake builds while it configures read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TWAD_MINGW_PROCESSOR)
set(triple ${TWAD_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TWAD_MINGW_PROCESSOR})
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
