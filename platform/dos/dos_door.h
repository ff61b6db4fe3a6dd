// TWAD.COM as a door: TWAD /D DOOR.SYS (or DORINFO1.DEF) shows the
// advertisement to a board's caller on the serial port the file names, as
// ANSI.SYS bytes, while the local screen shows it too for the sysop; the
// caller's Escape ends the marquee as the local one does, a lost carrier
// ends the run at once, and the caller's minutes left end the marquee as
// an Escape. Without /D, none of it: the program as it always was.
#pragma once
#include "../../console/platform.h"

// Reads the command line, the drop file and opens the port; a bad drop
// file or a port that is not there is one line and errorlevel 1.
void door_start();
bool door_running();
// The changed rows, to the caller.
void door_show(const TextScreen& screen, uint32_t changed_rows);
// The caller's next key; the caller's time out comes as an Escape.
bool door_take_key(KeyEntry* entry);
// Whether the caller is gone (the carrier lost).
bool door_caller_gone();
// The end: the caller's cursor below the picture, the port as found.
void door_release(const TextScreen& screen, const CursorPlace* cursor);
void door_close();
