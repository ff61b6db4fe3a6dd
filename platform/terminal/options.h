// The command line of the terminal program: the advertisement takes no
// arguments, but a Unix user may ask it for its usage or its version.
#pragma once
#include <cstddef>
#include <string>

enum class Request { RUN, HELP, VERSION, DOOR, BAD_OPTION, BAD_OPERAND };

// What the arguments ask for. --help and --version are answered at once;
// --door hands the run to the door, with the arguments after it (*door_at
// is its place); any other argument that starts with "-" is a bad option
// (*bad names it); the advertisement takes no operands, so any argument
// that is not an option (or follows "--", which ends the options) is a
// bad operand (*bad names it). The first of these answers.
Request request_of(int argc, const char* const* argv, const char** bad, int* door_at = nullptr);

extern const char USAGE[];

// Answers --help and --version on standard output, a bad option or
// operand on standard error (status 2), as twad does on every system; returns the status to end
// with (1 where standard output cannot be written), or -1 for a run or a
// door. `version` is the program's version.
int answer_request(Request request, const char* bad, const char* version);
// The command line of twad, on every system: --help, --version and a bad
// option answered, --door handed to the door program beside this one
// (twad-door), which returns only where the door cannot start. The status
// to end with, or -1 for a run.
int take_command_line(int argc, char** argv, const char* version);

// An argument as a message shows it: UTF-8 characters from U+00A0 up and
// printable ASCII as they are; every other byte (controls, DEL, C1
// controls, bytes that are not UTF-8) as \xNN, so that nothing a user
// typed reaches the terminal as a control sequence. Given a piece at a
// time to put, or as a string (which only the programs that use it carry).
void show_argument(const char* argument, void (*put)(const char* bytes, size_t length, void* context), void* context);
inline std::string shown_argument(const char* argument) {
    std::string shown;
    show_argument(
        argument, [](const char* bytes, size_t length, void* to) { static_cast<std::string*>(to)->append(bytes, length); },
        &shown);
    return shown;
}
