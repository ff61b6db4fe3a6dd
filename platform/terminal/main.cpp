#include <cerrno>
#include <cstdio>
#include <cstring>

#include "../../advert/advert.h"
#include "../../console/run.h"
#include "../common/sibling_program.h"
#include "options.h"

int main(int argc, char** argv) {
    const char* bad = nullptr;
    int door_at = 0;
    Request request = request_of(argc, argv, &bad, &door_at);
    int status = answer_request(request, bad, TWAD_VERSION);
    if (status >= 0) return status;
    if (request == Request::DOOR) {
        // The door is a program of its own beside this one, with the
        // arguments after --door.
        argv[door_at] = argv[0];
        run_sibling("twad-door", argv + door_at);
        std::fprintf(stderr, "twad: cannot start the door (twad-door): %s\n", std::strerror(errno));
        return 1;
    }
    start_run(run_advert);
}
