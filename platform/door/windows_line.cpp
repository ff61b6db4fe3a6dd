// The caller's connection on Windows: the Winsock socket a board hands its
// door (DOOR32.SYS line 2, or -H). Boards start doors with handle
// inheritance on; in a child of wine's, recv and select work on such a
// socket but send does not (WSAENOTSOCK), so a send that says so falls back
// to WriteFile on the same handle, which works on both. The door never
// shuts the socket down and never makes it non-blocking: the board goes on
// with it as it was.
#include <winsock2.h>
#include <windows.h>

#include <cstdlib>

#include "door_line.h"

namespace {

struct Line {
    SOCKET socket = INVALID_SOCKET;
    bool write_file = false;  // send refused the handle: WriteFile takes it
    bool fine_timer = false;
};

Line line;

// Whether the socket has something to read (a hang-up among it) within
// `timeout` (null: for ever).
bool readable(timeval* timeout) {
    fd_set read_set, error_set;
    FD_ZERO(&read_set);
    FD_ZERO(&error_set);
    FD_SET(line.socket, &read_set);
    FD_SET(line.socket, &error_set);
    int ready = select(0, &read_set, nullptr, &error_set, timeout);
    if (ready == SOCKET_ERROR) line_hung_up();
    return ready > 0;
}

}  // namespace

void line_open(intptr_t input, intptr_t) {
    line.socket = SOCKET(input);
    // Waits as short as a frame's ask for the system's timer at 1 ms.
    line.fine_timer = timeBeginPeriod(1) == TIMERR_NOERROR;
}

void line_start() {}

[[noreturn]] void line_hung_up() {
    if (line.fine_timer) timeEndPeriod(1);
    ExitProcess(0);
}

void line_send(const char* at, size_t left) {
    while (left > 0) {
        int piece = left > (1u << 30) ? 1 << 30 : int(left);
        int sent;
        if (!line.write_file) {
            sent = send(line.socket, at, piece, 0);
            if (sent == SOCKET_ERROR && WSAGetLastError() == WSAENOTSOCK) {
                line.write_file = true;
                continue;
            }
        } else {
            DWORD written = 0;
            sent = WriteFile(HANDLE(line.socket), at, DWORD(piece), &written, nullptr) ? int(written) : -1;
        }
        if (sent <= 0) line_hung_up();
        at += sent;
        left -= size_t(sent);
    }
}

int line_receive(uint8_t* into, int room, bool ready) {
    timeval now{0, 0};
    if (!ready && !readable(&now)) return 0;
    int got = recv(line.socket, reinterpret_cast<char*>(into), room, 0);
    if (got <= 0) line_hung_up();  // 0: the caller closed; an error: the line is gone
    return got;
}

bool line_wait(int64_t wait_ns) {
    if (wait_ns < 0) return readable(nullptr);
    int64_t microseconds = (wait_ns + 999) / 1000;
    timeval timeout{long(microseconds / 1000000), long(microseconds % 1000000)};
    return readable(&timeout);
}

// Winsock does not say what a socket has yet to send.
long line_queued() { return 0; }

void line_keys_raw(bool) {}

[[noreturn]] void line_exit(uint8_t status) {
    if (line.fine_timer) timeEndPeriod(1);
    std::exit(status);
}
