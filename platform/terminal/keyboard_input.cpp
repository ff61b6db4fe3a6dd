#include "keyboard_input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "tty.h"

namespace {

// How long a lone Escape byte waits for the rest of a sequence. Terminals
// send a key's sequence in one write, so its bytes arrive together even
// over a network link; 25 ms covers a sequence split across two packets
// and stays a small part of a 100 ms frame.
constexpr int ESCAPE_WAIT_MS = 25;
constexpr int KEYBOARD_FD = 0;

uint8_t pending[256];  // bytes the terminal sent, not yet decoded
int pending_length;

// Reads what the keyboard has sent, waiting up to timeout_ms when nothing
// is there yet. False when nothing came.
bool read_keyboard(int timeout_ms) {
    if (pending_length == int(sizeof pending)) return true;
    pollfd keyboard{KEYBOARD_FD, POLLIN, 0};
    int ready;
    do {
        ready = poll(&keyboard, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready > 0 && !(keyboard.revents & POLLIN)) terminal_lost();  // hung up
    if (ready <= 0) return false;
    ssize_t n = read(KEYBOARD_FD, pending + pending_length, sizeof pending - pending_length);
    if (n < 0 && errno == EIO) terminal_lost();
    if (n <= 0) return false;
    pending_length += static_cast<int>(n);
    return true;
}

}  // namespace

bool next_unit(Decoded* unit, int timeout_ms) {
    if (pending_length == 0 && !read_keyboard(timeout_ms)) return false;
    Decoded decoded = decode_key(pending, pending_length, false);
    while (decoded.consumed == 0) {
        bool more = read_keyboard(ESCAPE_WAIT_MS);
        decoded = decode_key(pending, pending_length, !more);
    }
    pending_length -= decoded.consumed;
    for (int i = 0; i < pending_length; ++i) pending[i] = pending[i + decoded.consumed];
    *unit = decoded;
    return true;
}

void discard_typed_ahead() {
    tcflush(KEYBOARD_FD, TCIFLUSH);
    pending_length = 0;
}
