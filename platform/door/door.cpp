// The door's side of the seam: the caller's connection is the screen and
// the keyboard. The screen goes out in code page 437 bytes and ANSI.SYS
// sequences (or as plain text to an ASCII caller), paced to what the line
// takes; keys come from the connection, telnet's commands taken out. The
// board's own terminal is never opened.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include "../../console/platform.h"
#include "../common/day_clock.h"
#include "../common/key_buffer.h"
#include "../common/posix_clock.h"
#include "../common/posix_output_queue.h"
#include "../vt/key_arrival.h"
#include "../vt/renderer.h"
#include "ascii_text.h"
#include "door.h"
#include "telnet.h"

namespace {

enum class Reading { NOT_YET, ON, OVER };

struct DoorState {
    DoorConnection connection;
    // The connection is a terminal (a stdio door through a pseudo-terminal)
    // in raw mode while the run has its break checking off.
    termios saved_settings{};
    volatile sig_atomic_t raw_mode = 0;
    // Presenting: what the caller's terminal shows, and the rows changed
    // since the last frame that went out.
    TerminalView view{};
    AsciiView ascii;
    uint32_t pending_rows = 0;
    std::string out;
    // The keyboard: what arrived, a key's sequence not yet whole, and since
    // when.
    Reading reading = Reading::NOT_YET;
    KeyBuffer keys;
    TelnetReader telnet;
    std::string unfinished;
    int64_t unfinished_since_ns = 0;
    // The clock, and when the caller's time runs out (-1: never).
    HostClock clock;
    int64_t time_out_ns = -1;
    unsigned long queue_query = 0;  // how the connection is asked what it still holds
};

DoorState door;

// How long a key's sequence that arrived in part waits for its rest.
constexpr int64_t SEQUENCE_WAIT_NS = 25 * NANOSECONDS_PER_MILLISECOND;

void restore_settings() {
    if (door.raw_mode) tcsetattr(door.connection.input, TCSANOW, &door.saved_settings);
    door.raw_mode = 0;
}

// The caller hung up (end of input, a reset, a write with no reader):
// nothing more is written, and the run ends at once.
[[noreturn]] void hung_up() {
    restore_settings();
    _exit(0);
}

void on_ending_signal(int signal_number) {
    restore_settings();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void send(const std::string& bytes) {
    std::string escaped;
    const std::string* out = &bytes;
    if (door.connection.telnet) {
        telnet_escape(bytes, escaped);
        out = &escaped;
    }
    const char* at = out->data();
    size_t left = out->size();
    while (left > 0) {
        ssize_t n = write(door.connection.output, at, left);
        if (n > 0) {
            at += n;
            left -= size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd output{door.connection.output, POLLOUT, 0};
            poll(&output, 1, -1);
        } else {
            hung_up();
        }
    }
}

// The changed rows go out as one frame, unless the caller's line still
// holds the last one: then they wait, and the next frame carries every
// change since, so that a slow line shows what the clock has come to.
void present(const TextScreen& screen, uint32_t changed_rows, bool always) {
    door.pending_rows |= changed_rows & ALL_ROWS;
    if (door.pending_rows == 0) return;
    if (!always && bytes_queued(door.connection.output, door.queue_query) > 0) return;
    door.out.clear();
    if (door.connection.ansi) {
        render_rows(door.view, screen, door.pending_rows, door.out);
    } else {
        render_ascii(door.ascii, screen, door.pending_rows, door.out);
    }
    door.pending_rows = 0;
    send(door.out);
}

// Reads what the caller sent, without waiting; the caller's own bytes are
// decoded into the keyboard buffer while keys are read, and dropped
// otherwise (nothing typed to a door is left for anyone).
void read_arrivals() {
    for (int reads = 0; reads < 16; ++reads) {
        pollfd input{door.connection.input, POLLIN, 0};
        int ready = poll(&input, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        uint8_t bytes[512];
        ssize_t n = read(door.connection.input, bytes, sizeof bytes);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) hung_up();
        std::string data;
        if (door.connection.telnet) {
            telnet_read(door.telnet, bytes, int(n), data);
        } else {
            data.assign(reinterpret_cast<const char*>(bytes), size_t(n));
        }
        if (door.reading != Reading::ON || door.keys.holds_escape) continue;
        if (door.unfinished.empty()) door.unfinished_since_ns = monotonic_ns();
        door.unfinished += data;
        int used = buffer_arrival(door.keys, reinterpret_cast<const uint8_t*>(door.unfinished.data()),
                                  int(door.unfinished.size()), false);
        door.unfinished.erase(0, size_t(used));
        if (door.keys.holds_escape) door.unfinished.clear();
    }
    // A sequence that stayed unfinished is what it is.
    if (!door.unfinished.empty() && monotonic_ns() - door.unfinished_since_ns >= SEQUENCE_WAIT_NS) {
        buffer_arrival(door.keys, reinterpret_cast<const uint8_t*>(door.unfinished.data()),
                       int(door.unfinished.size()), true);
        door.unfinished.clear();
    }
}

bool time_is_out() { return door.time_out_ns >= 0 && monotonic_ns() >= door.time_out_ns; }

}  // namespace

void door_connect(const DoorConnection& connection, long minutes_left) {
    door.connection = connection;
    start_clock(door.clock);
    door.queue_query = queue_query_of(connection.output);
    if (minutes_left >= 0) door.time_out_ns = monotonic_ns() + int64_t(minutes_left) * 60 * NANOSECONDS_PER_SECOND;
}

uint16_t platform_start() {
    // A write to a caller who is gone fails with EPIPE, and ends the run.
    signal(SIGPIPE, SIG_IGN);
    for (int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) signal(signal_number, on_ending_signal);
    reset_view(door.view, door.connection.rows, SCREEN_COLUMNS, ColourMode::ANSI_16, GlyphSet::CP437, true,
               Dialect::ANSI_SYS);
    return 0;
}

// ANSI.SYS has no cursor mark to hide.
void platform_take_screen() {}

void platform_show(const TextScreen& screen, uint32_t changed_rows) { present(screen, changed_rows, false); }

void platform_release_screen(const TextScreen& screen, const CursorPlace* cursor) {
    present(screen, 0, true);
    std::string out;
    if (!door.connection.ansi) {
        finish_ascii(door.ascii, out);
    } else if (cursor != nullptr) {
        out += "\x1b[0m";
        int row = cursor->row < door.connection.rows ? cursor->row : door.connection.rows;
        append_move(out, row, cursor->column);
    } else {
        out += "\x1b[0m";
    }
    send(out);
}

bool platform_enhanced_keyboard() { return false; }

// When the caller's time runs out the marquee ends as at an Escape.
bool platform_take_key(KeyEntry* entry, bool) {
    if (door.reading == Reading::NOT_YET) door.reading = Reading::ON;
    if (door.reading == Reading::ON && time_is_out()) {
        door.reading = Reading::OVER;
        *entry = ESCAPE_ENTRY;
        return true;
    }
    read_arrivals();
    if (!take_entry(door.keys, entry)) return false;
    if (entry->character == KEY_ESCAPE) door.reading = Reading::OVER;
    return true;
}

// The connection is the console's keyboard: nothing is redirected.
int platform_read_input_byte() { return -1; }

DosTime platform_time_of_day() { return read_clock(door.clock); }

// Sleeps until the clock reads `until`, the caller's time runs out or the
// caller sends something (a hang-up among it).
void platform_idle(int32_t until) {
    int64_t wait = nanoseconds_until_reading(door.clock, until);
    if (door.reading == Reading::ON && door.time_out_ns >= 0) {
        int64_t left = door.time_out_ns - monotonic_ns();
        if (left < wait) wait = left;
    }
    if (!door.unfinished.empty() && wait > SEQUENCE_WAIT_NS) wait = SEQUENCE_WAIT_NS;
    if (wait <= 0) return;
    pollfd input{door.connection.input, POLLIN, 0};
    timespec timeout = timespec_of(wait);
    if (ppoll(&input, 1, &timeout, nullptr) > 0) read_arrivals();
}

bool platform_break_check() { return true; }

// The caller's terminal, where it is one, in raw mode: keys one at a time,
// no echo, no signal keys.
void platform_set_break_check(bool on) {
    if (on) {
        restore_settings();
        return;
    }
    int fd = door.connection.input;
    if (!isatty(fd) || tcgetattr(fd, &door.saved_settings) != 0) return;
    termios raw = door.saved_settings;
    raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF | IXANY | PARMRK);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_oflag &= ~OPOST;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    door.raw_mode = 1;
    if (tcsetattr(fd, TCSANOW, &raw) != 0) door.raw_mode = 0;
}

bool platform_redirected(int) { return false; }

void platform_place_report(const TextScreen& screen, CursorPlace place) {
    present(screen, 0, true);
    std::string out;
    if (door.connection.ansi) {
        append_move(out, place.row, place.column);
        out += "\x1b[0m";
    } else {
        out += "\r\n";
    }
    send(out);
}

void platform_put_char(uint8_t character) { send(std::string(1, char(character))); }

void platform_key_wait() {
    pollfd input{door.connection.input, POLLIN, 0};
    while (poll(&input, 1, -1) < 0 && errno == EINTR) {
    }
    uint8_t byte;
    if (read(door.connection.input, &byte, 1) <= 0) hung_up();
}

void platform_exit(uint8_t status) {
    restore_settings();
    std::exit(status);
}
