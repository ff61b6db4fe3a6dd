// The door's command line, after --door: [--telnet] [--idle MINUTES]
// [-H HANDLE | -SOCKET HANDLE] [DROPFILE]. Pure: arguments in, options or
// a reason out.
#pragma once
#include <string>

struct DoorOptions {
    const char* drop_file = nullptr;  // none: the connection is standard input and output
    bool telnet = false;              // a telnet line of its own: the door negotiates
    long idle_minutes = 5;            // a caller who types nothing is done after this; 0: never
    long handle = -1;                 // -H or -SOCKET, as Windows door kits take it: the caller's socket
    const char* unknown = nullptr;    // an option the door does not know, when that is the error
};

// The longest idle time taken: a day.
constexpr long MOST_IDLE_MINUTES = 24 * 60;

// argv[0] is the program; false with *why set for a usage error.
bool door_options_of(int argc, const char* const* argv, DoorOptions* options, std::string* why);
