#include "keyboard_input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "../common/posix_clock.h"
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

// Up to this many bytes waiting are keys typed, and are read one at a
// time, so that nothing is read past the Escape that ends the marquee: what
// follows it stays in the terminal for the shell. More are a paste or a
// flood, read in one piece, bytes after an Escape in it included.
constexpr int TYPED_BYTES = 8;

// Reads what has arrived, at most room bytes, and no more than that: bytes
// that come after stay in the terminal. 0 when nothing was there.
int read_arrived(uint8_t* into, int room) {
    int waiting = 0;
    if (ioctl(KEYBOARD_FD, FIONREAD, &waiting) != 0 || waiting <= TYPED_BYTES) waiting = 1;
    ssize_t n = read(KEYBOARD_FD, into, size_t(waiting < room ? waiting : room));
    if (n < 0 && errno == EIO) terminal_lost();
    return n > 0 ? int(n) : 0;
}

// One arrival into the key reader. After a lone Escape it reads one byte
// first: a sequence's second byte ('[', 'O', another ESC) goes on with it,
// anything else was typed after the Escape and, like all that follows an
// Escape, is no key; what comes after that byte stays for the shell.
void read_one_arrival() {
    uint8_t bytes[256];
    const KeyReader& reader = terminal.reader;
    bool lone_escape = reader.held_length == 1 && reader.held[0] == KEY_ESCAPE;
    int length = read_arrived(bytes, lone_escape ? 1 : int(sizeof bytes));
    int64_t now = monotonic_ns();
    note_answers(terminal.pacing, now, read_keys(terminal.reader, &terminal.keys, bytes, length, now));
}

// A sequence held past its wait is what it is.
void finish_held_keys_if_due() {
    if (terminal.reader.held_length == 0) return;
    int64_t now = monotonic_ns();
    note_answers(terminal.pacing, now, finish_held_keys(terminal.reader, &terminal.keys, now));
}

}  // namespace

bool keys_wanted() { return terminal.reading == Reading::ON && !terminal.keys.holds_escape; }

int64_t wait_for_held_keys(int64_t wait_ns, bool* for_held) {
    *for_held = false;
    if (terminal.reader.held_length == 0) return wait_ns;  // no clock to read
    return wait_for_held_keys(terminal.reader, monotonic_ns(), wait_ns, for_held);
}

void read_arrivals() {
    if (terminal.keyboard_quiet) {
        terminal.keyboard_quiet = false;
    } else {
        // A flood is read a bounded piece at a time, dropped where the
        // buffer is full, so that it holds nothing up.
        for (int reads = 0; reads < 16 && keys_wanted() && keyboard_ready(0); ++reads) read_one_arrival();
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
    read_arrivals();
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
    uint8_t bytes[256];
    read_arrived(bytes, int(sizeof bytes));
}
