// What a board's drop file says about the caller: DOOR32.SYS (the comm
// type, the connection's handle, the line's speed, the minutes left, the
// emulation) or the older DOOR.SYS, told apart by their shape, as boards
// write them: LF or CR LF, a UTF-8 byte-order mark, blanks around a line.
// Pure: the file's text in, the door's settings or a reason out.
#pragma once
#include <string>

struct DoorSettings {
    // The handle DOOR32.SYS names (-1: none, as for DOOR.SYS). The door
    // believes it only where it is a connection; otherwise the connection
    // is standard input and output, as boards that write 0 or -1 mean.
    int handle = -1;
    bool telnet = false;        // the connection speaks telnet (comm type 2)
    bool ansi = true;           // false: an ASCII caller, no escape byte at all
    int rows = 25;              // the caller's screen length, 1 to 25
    long minutes_left = -1;     // -1: the file does not limit the time
    long bits_per_second = 0;   // the line's speed, 0: not said
};

// The most minutes a drop file is believed for: a day. More, or a
// negative count, is no limit; 0 is a caller with no time left.
constexpr long MOST_MINUTES = 24 * 60;

// Parses a drop file's text; false with *why set (a short phrase) when it
// is no drop file this door knows.
bool parse_drop_file(const std::string& text, DoorSettings* settings, std::string* why);
