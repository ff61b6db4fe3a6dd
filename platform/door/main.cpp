// twad --door [--telnet] [--idle MINUTES] [DROPFILE]: the terminal program
// hands a door run to this program. With no drop file the caller's
// connection is standard input and output; with one, the file says what
// the caller has, and may name the connection.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../../advert/advert.h"
#include "../../console/run.h"
#include "../terminal/options.h"
#include "door.h"
#include "door_options.h"
#include "drop_file.h"

namespace {

[[noreturn]] void refuse(const std::string& why, int status = 1) {
    std::fprintf(stderr, "twad: %s\n", why.c_str());
    std::exit(status);
}

// The file as named, or else with its name in the other case: boards write
// door32.sys or DOOR32.SYS, and a sysop's command line may say either.
bool read_file(const std::string& path, std::string* text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) return false;
    *text = content.str();
    return true;
}

std::string with_name_cased(const std::string& path, int (*change)(int)) {
    size_t name = path.rfind('/') + 1;
    std::string other = path;
    for (size_t i = name; i < other.size(); ++i) other[i] = char(change(static_cast<unsigned char>(other[i])));
    return other;
}

DoorSettings settings_of(const char* path) {
    std::string text;
    if (!read_file(path, &text)) {
        int error = errno;
        if (error != ENOENT || !(read_file(with_name_cased(path, std::tolower), &text) ||
                                 read_file(with_name_cased(path, std::toupper), &text)))
            refuse(std::string(path) + ": cannot read the drop file: " + std::strerror(error));
    }
    DoorSettings settings;
    std::string why;
    if (!parse_drop_file(text, &settings, &why)) refuse(std::string(path) + ": not a drop file: " + why);
    return settings;
}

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
    DoorOptions options;
    std::string why;
    if (!door_options_of(argc, argv, &options, &why)) {
        if (options.unknown != nullptr)
            refuse("unknown option '" + shown_argument(options.unknown) + "'; try 'twad --help'", 2);
        refuse(why + "; try 'twad --help'", 2);
    }
    DoorSettings settings;
    if (options.drop_file != nullptr) settings = settings_of(options.drop_file);
    DoorConnection connection;
    // The handle a drop file names, where it is a connection; 0 and 1 are
    // standard input and output themselves.
    if (settings.handle > 1 && is_connection(settings.handle)) {
        connection.input = connection.output = settings.handle;
    } else if (!is_connection(0) || !is_connection(1)) {
        refuse(settings.handle > 1 ? "handle " + std::to_string(settings.handle) +
                                         " is no connection, nor are standard input and output"
                                   : std::string("standard input and output are no caller's connection"));
    }
    connection.telnet = settings.telnet || options.telnet;
    connection.telnet_line = options.telnet;
    connection.ansi = settings.ansi;
    int rows = window_rows(connection.output);
    connection.rows = rows > 0 ? (rows < 25 ? rows : 25) : settings.rows;
    connection.bits_per_second = settings.bits_per_second;
    connection.idle_minutes = options.idle_minutes;
    door_connect(connection, settings.minutes_left);
    start_run(run_advert);
}
