#include "keyboard_input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "../common/host_clock.h"
#include "../vt/key_reader.h"
#include "key_arrivals.h"
#include "terminal_state.h"
#include "tty.h"

namespace {

// Waits up to timeout_ms (-1: for ever) for the keyboard to send something.
bool keyboard_ready(int timeout_ms) {
    pollfd keyboard{KEYBOARD_FD, POLLIN, 0};
    int ready;
    do {
        ready = poll(&keyboard, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR && timeout_ms < 0);
    if (ready > 0 && !(keyboard.revents & POLLIN)) terminal_lost();  // hung up
    return ready > 0;
}

// How many bytes the terminal has waiting; at least 1 once it said it has
// something to read.
int bytes_waiting() {
    int waiting = 0;
    if (ioctl(KEYBOARD_FD, FIONREAD, &waiting) != 0 || waiting < 1) waiting = 1;
    return waiting;
}

// The terminal as the arrivals' source.
struct Terminal {
    int waiting(bool ready) { return ready || keyboard_ready(0) ? bytes_waiting() : 0; }
    int read(uint8_t* bytes, int room) {
        ssize_t n = ::read(KEYBOARD_FD, bytes, size_t(room));
        if (n < 0 && errno == EIO) terminal_lost();
        return n > 0 ? int(n) : 0;
    }
    int64_t now() { return monotonic_ns(); }
    void answers(int64_t now, int count) { note_answers(terminal.pacing, now, count); }
};

}  // namespace

bool keys_wanted() { return terminal.reading == Reading::ON && !terminal.keys.holds_escape; }

int64_t wait_for_held_keys(int64_t wait_ns, bool* for_held) {
    *for_held = false;
    if (terminal.reader.held_length == 0) return wait_ns;  // no clock to read
    terminal.reader.hold_until_ns = answer_due_until(terminal.pacing);
    return wait_for_held_keys(terminal.reader, monotonic_ns(), wait_ns, for_held);
}

void read_arrivals(bool ready) {
    // The idle's wait that ran out saw that nothing came.
    bool wanted = keys_wanted() && !terminal.keyboard_quiet;
    terminal.keyboard_quiet = false;
    terminal.reader.hold_until_ns = answer_due_until(terminal.pacing);
    Terminal source;
    read_arrivals(terminal.reader, terminal.keys, wanted, ready, source);
}

bool keys_were_dropped() {
    bool dropped = terminal.keys.dropped;
    terminal.keys.dropped = false;
    return dropped;
}

bool take_buffered_key(KeyEntry* entry) {
    if (terminal.reading == Reading::NOT_YET) terminal.reading = Reading::ON;
    read_arrivals(false);
    if (!take_entry(terminal.keys, entry)) return false;
    if (entry->character == KEY_ESCAPE) terminal.reading = Reading::OVER;
    return true;
}

void take_the_last_answer() {
    KeyReader reader;
    for (int64_t now = monotonic_ns(); answer_to_come(terminal.pacing, now); now = monotonic_ns()) {
        int left_ms = int((terminal.pacing.give_up_ns - now) / 1000000) + 1;
        if (!keyboard_ready(left_ms)) continue;
        // A byte at a time, so that nothing after the answer is read.
        uint8_t byte;
        if (read(KEYBOARD_FD, &byte, 1) != 1) return;
        note_answers(terminal.pacing, monotonic_ns(), read_keys(reader, nullptr, &byte, 1, monotonic_ns()));
    }
}

void wait_for_a_fresh_key() {
    tcflush(KEYBOARD_FD, TCIFLUSH);
    terminal.keys = KeyBuffer{};
    terminal.reader = KeyReader{};
    keyboard_ready(-1);
    // The whole key, and what came with it, but nothing after.
    uint8_t bytes[256];
    int waiting = bytes_waiting();
    if (read(KEYBOARD_FD, bytes, size_t(waiting < int(sizeof bytes) ? waiting : int(sizeof bytes))) < 0 && errno == EIO)
        terminal_lost();
}
