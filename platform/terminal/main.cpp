#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../../advert/advert.h"
#include "../../console/run.h"
#include "../common/sibling_program.h"
#include "options.h"

namespace {

// Writes the answer to standard output and ends, without touching the
// terminal; a write that fails is reported as a failure.
[[noreturn]] void answer(const char* text) {
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
        std::fputs("twad: cannot write to standard output\n", stderr);
        std::exit(1);
    }
    std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    const char* bad = nullptr;
    int door_at = 0;
    switch (request_of(argc, argv, &bad, &door_at)) {
        case Request::HELP: answer(USAGE);
        case Request::VERSION:
            answer("twad " TWAD_VERSION "\nFree software under the BSD Zero Clause License (0BSD); no warranty.\n");
        case Request::BAD_OPTION:
            std::fprintf(stderr, "twad: unknown option '%s'; try 'twad --help'\n", shown_argument(bad).c_str());
            return 2;
        case Request::DOOR:
            // The door is a program of its own beside this one, with the
            // arguments after --door.
            argv[door_at] = argv[0];
            run_sibling("twad-door", argv + door_at);
            std::fprintf(stderr, "twad: cannot start the door (twad-door): %s\n", std::strerror(errno));
            return 1;
        case Request::RUN: break;
    }
    start_run(run_advert);
}
