// Raw mode for a Unix terminal, the terminal program's and a door's
// pseudo-terminal alike: keys one at a time as they come, no echo, no line
// editing, no signal keys, no flow control, reads that never wait.
#pragma once
#include <termios.h>

// The settings as found, made raw. With output_as_is the bytes written
// also go out as they are (a door's caller gets no LF made CR LF).
termios raw_settings_of(const termios& found, bool output_as_is);
