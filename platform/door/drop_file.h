// What a board's drop file says about the caller: DOOR32.SYS (the comm
// type, the connection's handle, the minutes left, the emulation) or the
// older DOOR.SYS, told apart by their shape. Pure: the file's text in, the
// door's settings or a reason out.
#pragma once
#include <string>

enum class Link {
    STDIO,   // standard input and output are the caller's connection
    HANDLE,  // an inherited descriptor is
    LOCAL,   // the sysop at the local terminal: the terminal program
};

struct DoorSettings {
    Link link = Link::STDIO;
    int handle = -1;         // with Link::HANDLE
    bool telnet = false;     // the connection speaks telnet (comm type 2)
    bool ansi = true;        // false: an ASCII caller, no escape byte at all
    int rows = 25;           // the caller's screen length
    long minutes_left = -1;  // -1: the file does not limit the time
};

// Parses a drop file's text; false with *why set (a short phrase) when it
// is no drop file this door knows.
bool parse_drop_file(const std::string& text, DoorSettings* settings, std::string* why);
