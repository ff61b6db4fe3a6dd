// twad --door [DROPFILE]: the terminal program hands a door run to this
// program. With no drop file the caller's connection is standard input and
// output; with one, the file says where it is and what the caller has.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../../advert/advert.h"
#include "../../console/run.h"
#include "../common/sibling_program.h"
#include "door.h"
#include "drop_file.h"

namespace {

[[noreturn]] void refuse(const std::string& why) {
    std::fprintf(stderr, "twad: %s\n", why.c_str());
    std::exit(1);
}

DoorSettings settings_of(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    if (!file || file.bad()) refuse(std::string(path) + ": cannot read the drop file: " + std::strerror(errno));
    DoorSettings settings;
    std::string why;
    if (!parse_drop_file(text.str(), &settings, &why)) refuse(std::string(path) + ": not a drop file: " + why);
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) refuse("--door takes one drop file at most; try 'twad --help'");
    DoorSettings settings;
    if (argc == 2) settings = settings_of(argv[1]);
    DoorConnection connection;
    switch (settings.link) {
        case Link::LOCAL: {
            // The sysop at the board's own terminal: the terminal program.
            char name[] = "twad";
            char* local[] = {name, nullptr};
            run_sibling("twad", local);
            refuse(std::string("cannot start twad for a local caller: ") + std::strerror(errno));
        }
        case Link::HANDLE:
            if (fcntl(settings.handle, F_GETFD) < 0)
                refuse(std::string(argv[1]) + ": handle " + std::to_string(settings.handle) + " is not open");
            connection.input = connection.output = settings.handle;
            break;
        case Link::STDIO:
            if (fcntl(0, F_GETFD) < 0 || fcntl(1, F_GETFD) < 0) refuse("no connection on standard input and output");
            break;
    }
    connection.telnet = settings.telnet;
    connection.ansi = settings.ansi;
    connection.rows = settings.rows;
    door_connect(connection, settings.minutes_left);
    start_run(run_advert);
}
