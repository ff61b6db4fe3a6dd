// twad --door [--telnet] [--idle MINUTES] [-H HANDLE] [DROPFILE] on Unix:
// the terminal program hands a door run to this program. With no drop file
// the caller's connection is standard input and output; with one, the file
// says what the caller has, and may name the connection.
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../../advert/advert.h"
#include "../../console/run.h"
#include "door_line.h"
#include "door_start.h"

namespace {

// A caller's connection: a socket, a terminal or a pipe; not a file, a
// directory or a device such as /dev/null.
bool is_connection(int fd) {
    struct stat status;
    if (fstat(fd, &status) != 0) return false;
    return S_ISSOCK(status.st_mode) || S_ISFIFO(status.st_mode) || (S_ISCHR(status.st_mode) && isatty(fd));
}

// The rows of a terminal's own window (a board's pseudo-terminal is sized
// to the caller); 0 where it says none.
int window_rows(int fd) {
    winsize size{};
    return isatty(fd) && ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
}

}  // namespace

int main(int argc, char** argv) {
    DoorOptions options = door_options_or_refuse(argc, argv);
    DoorSettings settings = door_settings_of(options);
    // The handle named (-H, or the drop file's), where it is a connection;
    // 0 and 1 are standard input and output themselves.
    long handle = options.handle >= 0 ? options.handle : settings.handle;
    int input = 0, output = 1;
    if (handle > 1 && is_connection(int(handle))) {
        input = output = int(handle);
    } else if (!is_connection(0) || !is_connection(1)) {
        refuse(handle > 1 ? "handle " + std::to_string(handle) + " is no connection, nor are standard input and output"
                          : std::string("standard input and output are no caller's connection"));
    }
    line_open(input, output);
    door_connect(door_connection_of(options, settings, window_rows(output)), settings.minutes_left);
    start_run(run_advert);
}
