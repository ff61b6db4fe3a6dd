/*
 * Goes from the arguments to a DoorConnection in steps that feed each other: the options, the
 * settings from the drop file they name, then both merged. Bad input in the first two steps ends
 * the process through refuse, so their callers need no error path.
 */
#include "door_start.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../terminal/options.h"

namespace {

// The file as named, or else with its name in the other case: boards write
// door32.sys or DOOR32.SYS, and a sysop's command line may say either.
bool read_file(const std::string& path, std::string* text) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    text->clear();
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text->append(buffer, n);
    // A file may open and still fail while being read, so a short text alone proves nothing. The
    // errno of that failure is kept across fclose, which may change it, for the caller's message.
    bool read = !std::ferror(file);
    int error = errno;
    std::fclose(file);
    errno = error;
    return read;
}

std::string with_name_cased(const std::string& path, int (*change)(int)) {
    // With no separator, npos + 1 wraps to 0 and the whole path is the name. Directories keep
    // their case: BBS/Door32.Sys becomes BBS/door32.sys.
    size_t name = path.find_last_of("/\\") + 1;
    std::string other = path;
    for (size_t i = name; i < other.size(); ++i) other[i] = char(change(static_cast<unsigned char>(other[i])));
    return other;
}

}  // namespace

void refuse(const std::string& why, int status) {
    std::fprintf(stderr, "twad: %s\n", why.c_str());
    std::exit(status);
}

DoorOptions door_options_or_refuse(int argc, char** argv) {
    DoorOptions options;
    std::string why;
    if (!door_options_of(argc, argv, &options, &why)) {
        if (options.unknown != nullptr)
            refuse("unknown option '" + shown_argument(options.unknown) + "'; try 'twad --help'", 2);
        refuse(why + "; try 'twad --help'", 2);
    }
    return options;
}

DoorSettings door_settings_of(const DoorOptions& options) {
    DoorSettings settings;
    if (options.drop_file == nullptr) return settings;
    const char* path = options.drop_file;
    std::string text;
    if (!read_file(path, &text)) {
        // Saved before the retries overwrite errno, so the message fits the name as given. Only a
        // missing file is tried in other cases.
        int error = errno;
        if (error != ENOENT || !(read_file(with_name_cased(path, std::tolower), &text) ||
                                 read_file(with_name_cased(path, std::toupper), &text)))
            refuse(std::string(path) + ": cannot read the drop file: " + std::strerror(error));
    }
    std::string why;
    if (!parse_drop_file(text, &settings, &why)) refuse(std::string(path) + ": not a drop file: " + why);
    return settings;
}

DoorConnection door_connection_of(const DoorOptions& options, const DoorSettings& settings, int window_rows) {
    DoorConnection connection;
    connection.telnet = settings.telnet || options.telnet;
    // Only the option sets this; a drop file's telnet turns on the field above alone.
    connection.telnet_line = options.telnet;
    connection.ansi = settings.ansi;
    // A window of 50 rows gives 25, one of 20 gives 20, and 0 falls back to the settings.
    connection.rows = window_rows > 0 ? (window_rows < 25 ? window_rows : 25) : settings.rows;
    connection.bits_per_second = settings.bits_per_second;
    connection.idle_minutes = options.idle_minutes;
    return connection;
}
