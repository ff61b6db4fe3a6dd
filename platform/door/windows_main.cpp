// twad-door.exe [--telnet] [--idle MINUTES] [-H HANDLE] [DROPFILE]: twad.exe
// hands a door run to this program. The caller's Winsock socket is the one
// DOOR32.SYS line 2 names, or -H's (-SOCKET's), inherited from the board;
// nothing is drawn on the local console, and nothing is read from it.
#include <winsock2.h>
#include <windows.h>

#include <string>

#include "../../advert/advert.h"
#include "../../console/run.h"
#include "door_line.h"
#include "door_start.h"

namespace {

// A socket is what select takes: any other handle it refuses.
bool is_socket(long handle) {
    fd_set read_set;
    FD_ZERO(&read_set);
    FD_SET(SOCKET(handle), &read_set);
    timeval now{0, 0};
    return select(0, &read_set, nullptr, nullptr, &now) != SOCKET_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
    DoorOptions options = door_options_or_refuse(argc, argv);
    DoorSettings settings = door_settings_of(options);
    long handle = options.handle >= 0 ? options.handle : settings.handle;
    if (handle < 0)
        refuse(options.drop_file != nullptr ? std::string(options.drop_file) + " names no socket (DOOR32.SYS line 2)"
                                            : std::string("no caller's socket: give a DOOR32.SYS or -H HANDLE"));
    WSADATA winsock;
    if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0) refuse("cannot start Winsock");
    if (!is_socket(handle)) refuse("handle " + std::to_string(handle) + " is not a socket");
    line_open(handle, handle);
    door_connect(door_connection_of(options, settings, 0), settings.minutes_left);
    start_run(run_advert);
}
