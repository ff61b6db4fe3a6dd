// The command line of the terminal program: the advertisement takes no
// arguments, but a Unix user may ask it for its usage or its version.
#pragma once

enum class Request { RUN, HELP, VERSION, BAD_OPTION };

// What the arguments ask for. --help and --version are answered at once;
// any other argument that starts with "-" is a bad option (*bad names it);
// "--" ends the options, and arguments that are not options are ignored.
Request request_of(int argc, const char* const* argv, const char** bad);

extern const char USAGE[];
