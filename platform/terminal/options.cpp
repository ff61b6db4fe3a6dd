#include "options.h"

#include <cstring>

const char USAGE[] =
    "Usage: twad [--help] [--version]\n"
    "Shows the animated advertisement of the Thistlewickharbor bulletin board in\n"
    "this terminal: the board's name in block letters, a message scrolling across\n"
    "the screen until you press Escape (no other key ends it), and a closing that\n"
    "leaves the credits on the screen. With standard input redirected, each key\n"
    "check reads one byte of it; byte 27 is Escape and its end ends the program.\n"
    "TWAD.COM is the same advertisement for DOS.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

Request request_of(int argc, const char* const* argv, const char** bad) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0) break;
        if (argument[0] != '-') continue;
        if (std::strcmp(argument, "--help") == 0) return Request::HELP;
        if (std::strcmp(argument, "--version") == 0) return Request::VERSION;
        *bad = argument;
        return Request::BAD_OPTION;
    }
    return Request::RUN;
}
