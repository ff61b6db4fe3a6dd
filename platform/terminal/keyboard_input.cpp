#include "keyboard_input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "../common/host_clock.h"
#include "../vt/key_reader.h"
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

// Up to this many bytes waiting are keys typed, and are read no further
// than the key reader can be sure of, so that nothing is read past the
// Escape that ends the marquee: what follows it stays in the terminal for
// the shell. More are a paste or a flood, read in one piece, bytes after an
// Escape in it included.
constexpr int TYPED_BYTES = 8;

// How many bytes the terminal has waiting; at least 1 once it said it has
// something to read.
int bytes_waiting() {
    int waiting = 0;
    if (ioctl(KEYBOARD_FD, FIONREAD, &waiting) != 0 || waiting < 1) waiting = 1;
    return waiting;
}

// Reads some of the `waiting` bytes into the key reader; returns how many
// it read, 0 when nothing was there after all.
int read_one_arrival(int waiting) {
    uint8_t bytes[256];
    int room = int(sizeof bytes);
    if (waiting <= TYPED_BYTES) room = bytes_sure_to_belong(terminal.reader);
    ssize_t n = read(KEYBOARD_FD, bytes, size_t(waiting < room ? waiting : room));
    if (n < 0 && errno == EIO) terminal_lost();
    if (n <= 0) return 0;
    int64_t now = monotonic_ns();
    note_answers(terminal.pacing, now, read_keys(terminal.reader, &terminal.keys, bytes, int(n), now));
    return int(n);
}

// A sequence held past its wait is what it is.
void finish_held_keys_if_due() {
    if (terminal.reader.held_length == 0) return;
    int64_t now = monotonic_ns();
    terminal.reader.hold_until_ns = answer_due_until(terminal.pacing);
    note_answers(terminal.pacing, now, finish_held_keys(terminal.reader, &terminal.keys, now));
}

}  // namespace

bool keys_wanted() { return terminal.reading == Reading::ON && !terminal.keys.holds_escape; }

int64_t wait_for_held_keys(int64_t wait_ns, bool* for_held) {
    *for_held = false;
    if (terminal.reader.held_length == 0) return wait_ns;  // no clock to read
    terminal.reader.hold_until_ns = answer_due_until(terminal.pacing);
    return wait_for_held_keys(terminal.reader, monotonic_ns(), wait_ns, for_held);
}

void read_arrivals(bool ready) {
    if (terminal.keyboard_quiet) {
        terminal.keyboard_quiet = false;
    } else {
        // What the terminal says it has is read, and no more is asked for:
        // the idle's wait sees what comes next. A flood is read a bounded
        // piece at a time, dropped where the buffer is full, so that it
        // holds nothing up.
        int waiting = 0;
        for (int reads = 0; reads < 16 && keys_wanted(); ++reads) {
            if (waiting == 0) {
                if (!ready && !keyboard_ready(0)) break;
                waiting = bytes_waiting();
            }
            ready = false;
            int read = read_one_arrival(waiting);
            if (read == 0) break;
            waiting = read < waiting ? waiting - read : 0;
            if (waiting == 0) break;
        }
    }
    finish_held_keys_if_due();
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
