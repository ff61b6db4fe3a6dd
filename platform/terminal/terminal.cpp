// The terminal backend's side of the seam: each service handed to the piece
// that does it. The screen goes out as VT escape sequences (presenter), keys
// come decoded from what the terminal sends (keyboard_input), raw mode stands
// in for break checking (tty), the clock runs from the local time at start
// (platform/common's host clock).
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "../../console/platform.h"
#include "keyboard_input.h"
#include "presenter.h"
#include "../common/posix_output_queue.h"
#include "../vt/terminal_kind.h"
#include "terminal_state.h"
#include "locale_glyphs.h"
#include "terminfo.h"
#include "tty.h"

namespace {

// Room for the largest write, a repaint in 24-bit colour, with margin.
constexpr size_t OUTPUT_ROOM = size_t(1) << 16;

// The output's room is taken at start, and asked of malloc first: where
// memory is short, a failed allocation in the C++ library may have no room
// left to report itself and end the program without a word.
bool output_room_taken() {
    void* room = std::malloc(OUTPUT_ROOM + 1);  // what the reservation asks for
    if (room == nullptr) return false;
    std::free(room);
    terminal.out.reserve(OUTPUT_ROOM);
    return true;
}

// The terminal answers on its keyboard: only where that is standard input
// are the answers read, and so only there is the terminal asked.
bool keyboard_is_the_screen() {
    struct stat keyboard, screen;
    return isatty(KEYBOARD_FD) && fstat(KEYBOARD_FD, &keyboard) == 0 && fstat(terminal.screen_fd, &screen) == 0 &&
           S_ISCHR(keyboard.st_mode) && keyboard.st_rdev == screen.st_rdev;
}

}  // namespace

uint16_t platform_start() {
    start_clock(terminal.clock);
    open_terminal();
    // Nothing to draw on: run unseen it would seem to succeed.
    if (terminal.screen_fd < 0) {
        static const char NO_TERMINAL[] = "twad: no terminal to draw on; for a board's caller use --door\n";
        if (write(STDERR_FILENO, NO_TERMINAL, sizeof NO_TERMINAL - 1) < 0) {
            // Nowhere to say it either.
        }
        std::exit(1);
    }
    if (!output_room_taken()) return OUT_OF_MEMORY;
    terminal.queue_query = queue_query_of(terminal.screen_fd);
    start_pacing(terminal.pacing, keyboard_is_the_screen(), 0);
    const char* term = std::getenv("TERM");
    ColourMode colours = colour_mode_for(std::getenv("COLORTERM"), term, std::getenv("STY"), std::getenv("TMUX"));
    start_presenting(colours, glyphs_of_locale(),
                     erases_in_background_colour(term));
    install_signal_handlers();
    return 0;
}

void platform_take_screen() {
    set_screen_taken(true);
    hide_cursor_mark();
}

void platform_show(const TextScreen& screen, uint32_t changed_rows) { present_rows(screen, changed_rows); }

void platform_release_screen(const TextScreen& screen, const CursorPlace* cursor) { present_release(screen, cursor); }

bool platform_enhanced_keyboard() { return false; }

bool platform_take_key(KeyEntry* entry, bool) { return take_buffered_key(entry); }

// Redirected input that has nothing yet (a non-blocking pipe) is waited
// for, as a blocking one would be.
int platform_read_input_byte() {
    repaint_if_asked();
    unsigned char byte;
    for (;;) {
        ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            poll(&input, 1, -1);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}

DosTime platform_time_of_day() { return read_clock(terminal.clock); }

// Sleeps until the clock reads `until`, waking early for a key, a signal
// (a resize or a resume among them) or nothing else. A repaint waits for
// the next frame.
void platform_idle(int32_t until) {
    terminal.keyboard_quiet = false;
    int64_t wait = nanoseconds_until_reading(terminal.clock, until);
    // A key's sequence that came in part is taken as it is when its wait
    // ends, unless its rest comes first.
    bool for_held;
    wait = wait_for_held_keys(wait, &for_held);
    if (wait <= 0 && !for_held) return;
    pollfd keyboard{KEYBOARD_FD, POLLIN, 0};
    timespec timeout = timespec_of(wait);
    bool watched = keys_wanted();
    int ready = ppoll(&keyboard, nfds_t(watched ? 1 : 0), &timeout, nullptr);
    if (ready > 0 && !(keyboard.revents & POLLIN)) terminal_lost();  // hung up
    if (ready > 0 || for_held) read_arrivals(ready > 0);
    // What the idle found is read: the key check that follows need not ask
    // again.
    terminal.keyboard_quiet = watched && !for_held;
}

bool platform_break_check() { return true; }

void platform_set_break_check(bool on) {
    if (on) {
        leave_raw_mode();
    } else {
        enter_raw_mode();
    }
}

// The terminal is the console; a file, a pipe or another device is not.
bool platform_redirected(int handle) {
    struct stat status;
    return fstat(handle, &status) != 0 || !S_ISCHR(status.st_mode) || !isatty(handle);
}

void platform_place_report(const TextScreen& screen, CursorPlace place) {
    terminal.report_on_screen = true;
    present_report_place(screen, place);
}

// A report goes where it was placed, on the terminal, or else to standard
// error, as a Unix program's failures do.
void platform_put_char(uint8_t character) {
    int fd = terminal.report_on_screen ? terminal.screen_fd : STDERR_FILENO;
    while (write(fd, &character, 1) < 0 && errno == EINTR) {
    }
}

void platform_key_wait() {
    timespec pause{0, long(REPORT_PAUSE_NS)};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    wait_for_a_fresh_key();
}

void platform_exit(uint8_t status) {
    flush_output();
    give_terminal_back();
    close_terminal();
    std::exit(status);
}
