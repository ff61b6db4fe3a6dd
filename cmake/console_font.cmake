# The 8 x 16 code page 437 font the page draws with and twad.exe's icon is
# drawn from, and the Python that reads it at build time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TWAD_FONT /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH
    "The 8 x 16 code page 437 font (Debian's console-data)")
if(NOT EXISTS ${TWAD_FONT})
  message(FATAL_ERROR "No font at ${TWAD_FONT}: install Debian's console-data")
endif()
