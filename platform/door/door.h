// The door: the advertisement shown to a board's caller over the caller's
// connection, set up by the program's start from the command line and the
// board's drop file.
#pragma once

// What the door knows of the caller's connection; the connection itself is
// the line's (door_line.h).
struct DoorConnection {
    bool telnet = false;        // telnet's commands come in, and 255 is doubled going out
    bool telnet_line = false;   // a telnet line of the door's own: it negotiates
    bool ansi = true;           // false: plain text, no escape byte
    int rows = 25;              // of the caller's screen
    long bits_per_second = 0;   // the line's speed, 0: not known
    long idle_minutes = 5;      // a caller who types nothing for so long is done; 0: never
};

// Before the run starts: the connection, and the minutes the caller has
// left (-1: no limit), counted from now.
void door_connect(const DoorConnection& connection, long minutes_left);
