// The command line of the terminal program: the advertisement takes no
// arguments, but a Unix user may ask it for its usage or its version.
#pragma once
#include <string>

enum class Request { RUN, HELP, VERSION, DOOR, BAD_OPTION };

// What the arguments ask for. --help and --version are answered at once;
// --door hands the run to the door, with the arguments after it (*door_at
// is its place); any other argument that starts with "-" is a bad option
// (*bad names it); "--" ends the options, and arguments that are not
// options are ignored.
Request request_of(int argc, const char* const* argv, const char** bad, int* door_at = nullptr);

extern const char USAGE[];

// An argument as a message shows it: UTF-8 characters from U+00A0 up and
// printable ASCII as they are; every other byte (controls, DEL, C1
// controls, bytes that are not UTF-8) as \xNN, so that nothing a user
// typed reaches the terminal as a control sequence.
std::string shown_argument(const char* argument);
