// What a board's drop file says about the caller: DOOR32.SYS (the comm
// type, the connection's handle, the line's speed, the minutes left, the
// emulation), the older DOOR.SYS, or DORINFO1.DEF, told apart by their
// shape, as boards write them: LF or CR LF, a UTF-8 byte-order mark,
// blanks around a line. Pure and freestanding: the file's bytes in, the
// door's settings or a reason out, on every system TWAD runs on as a door
// (TWAD.COM's included).
#pragma once
#include <stddef.h>

struct DoorSettings {
    // The handle DOOR32.SYS names (-1: none, as for DOOR.SYS). The door
    // believes it only where it is a connection; otherwise the connection
    // is standard input and output, as boards that write 0 or -1 mean.
    int handle = -1;
    // The serial port DOOR.SYS line 1 or DORINFO1.DEF line 4 names: 1 for
    // COM1 and up, 0 for a local caller (COM0), -1 where the file names none.
    int port = -1;
    bool telnet = false;        // the connection speaks telnet (comm type 2)
    bool ansi = true;           // false: an ASCII caller, no escape byte at all
    int rows = 25;              // the caller's screen length, 1 to 25
    long minutes_left = -1;     // -1: the file does not limit the time
    long bits_per_second = 0;   // the line's speed, 0: not said
};

// The most minutes a drop file is believed for: a day. More, or a
// negative count, is no limit; 0 is a caller with no time left.
constexpr long MOST_MINUTES = 24 * 60;

// Room enough for every reason read_drop_file gives.
constexpr size_t DROP_FILE_WHY_ROOM = 64;

// Reads a drop file's bytes; false with a short phrase in why (NUL ended,
// cut to why_room) when it is no drop file this door knows.
bool read_drop_file(const char* text, size_t size, DoorSettings* settings, char* why, size_t why_room);

#if __STDC_HOSTED__
#include <string>
// The same for a hosted program's string.
bool parse_drop_file(const std::string& text, DoorSettings* settings, std::string* why);
#endif
