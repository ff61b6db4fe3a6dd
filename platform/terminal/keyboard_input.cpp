#include "keyboard_input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "../common/posix_clock.h"
#include "../vt/key_arrival.h"
#include "../vt/key_reader.h"
#include "terminal_state.h"
#include "tty.h"

namespace {

// How long a sequence that one read left unfinished waits for its rest.
// Terminals send a key's sequence in one write, so its bytes arrive
// together even over a network link; 25 ms covers a sequence split across
// two packets, and keys typed apart stay apart.
constexpr int ESCAPE_WAIT_MS = 25;

// A lone Escape is the start of a split sequence only when a sequence's
// second byte follows it, or a second Escape (rxvt's Alt before a key's
// sequence); anything else is a key typed after the Escape.
bool continues_a_sequence(uint8_t byte) { return byte == '[' || byte == 'O' || byte == KEY_ESCAPE; }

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

// Bytes into the buffer, as buffer_arrival takes them; past an Escape the
// rest is looked at only for the terminal's answers.
int buffer_one_part(const uint8_t* bytes, int length, bool complete, int* answers) {
    int used = buffer_arrival(terminal.keys, bytes, length, complete, answers);
    if (terminal.keys.holds_escape && used < length) used += drop_arrival(bytes + used, length - used, true, answers);
    return used;
}

// One arrival into the buffer: its bytes, joined with what follows within
// the wait when they end inside a key's sequence. The terminal's answers
// among them go to the pacing, also those read with an Escape.
void buffer_one_arrival() {
    uint8_t bytes[256];
    int answers = 0;
    int length = read_arrived(bytes, int(sizeof bytes));
    int used = buffer_one_part(bytes, length, false, &answers);
    while (used < length && !terminal.keys.holds_escape) {
        // What is left is the start of one sequence, shorter than a
        // sequence can be; move it to the front and wait for its rest.
        length -= used;
        for (int i = 0; i < length; ++i) bytes[i] = bytes[used + i];
        bool lone_escape = length == 1 && bytes[0] == KEY_ESCAPE;
        int room = lone_escape ? 1 : int(sizeof bytes) - length;  // after a lone Escape, look at one byte first
        int more = keyboard_ready(ESCAPE_WAIT_MS) ? read_arrived(bytes + length, room) : 0;
        if (lone_escape && more == 1 && !continues_a_sequence(bytes[1])) {
            // The Escape stands alone. The byte after it was typed after it,
            // and like all that follows an Escape it is not buffered.
            buffer_arrival(terminal.keys, bytes, 1, true);
            break;
        }
        length += more;
        used = buffer_one_part(bytes, length, more == 0, &answers);
    }
    note_answers(terminal.pacing, monotonic_ns(), answers);
}

}  // namespace

bool keys_wanted() { return terminal.reading == Reading::ON && !terminal.keys.holds_escape; }

void read_arrivals() {
    if (terminal.keyboard_quiet) {
        terminal.keyboard_quiet = false;
        return;
    }
    // A flood is read a bounded piece at a time, dropped where the buffer is
    // full, so that it holds nothing up.
    for (int reads = 0; reads < 16 && keys_wanted() && keyboard_ready(0); ++reads) buffer_one_arrival();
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
    keyboard_ready(-1);
    uint8_t bytes[256];
    read_arrived(bytes, int(sizeof bytes));
}
