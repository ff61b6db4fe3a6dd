// The terminal backend: the screen as VT escape sequences on the
// controlling terminal, keys decoded from what it sends, raw mode standing
// in for break checking. What the console draws is presented where time
// passes (a clock reading, the idle, a key check, the end), each time in
// one write.
#include <dlfcn.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include "../../console/platform.h"
#include "../../console/run.h"
#include "../../console/screen.h"
#include "keyboard_input.h"
#include "renderer.h"
#include "terminal_clock.h"
#include "terminal_kind.h"
#include "terminfo.h"
#include "tty.h"

namespace {

// Stands in for the busy loop before the key wait of a failure report.
constexpr long REPORT_PAUSE_NS = 250000000;
// Writes this large are wrapped in synchronized output, so that a
// terminal that knows it shows them at once.
constexpr size_t LARGE_WRITE = 1024;

TerminalView* shown;
std::string out;
const TextScreen* drawn;  // the console's screen, once it has shown it
uint32_t rows_to_show;

void flush_output() {
    if (out.size() >= LARGE_WRITE) out = "\x1b[?2026h" + out + "\x1b[?2026l";
    write_all(out.data(), out.size());
    out.clear();
}

GlyphSet glyphs_of_locale() {
    if (std::setlocale(LC_CTYPE, "") != nullptr) return glyph_set_for(nl_langinfo(CODESET));
    // A locale the system lacks still names the terminal's character set.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return glyph_set_for(codeset_of_locale_name(value));
    }
    return GlyphSet::UTF8;
}

void forget_shown(ColourMode colours, GlyphSet glyphs, bool bce) {
    int rows, columns;
    query_size(&rows, &columns);
    reset_view(*shown, rows, columns, colours, glyphs, bce);
}

// After a resize or a resume: the whole terminal again from the model.
void repaint(const TextScreen& screen) {
    forget_shown(shown->colours, shown->glyphs, shown->bce);
    out += "\x1b[?25l";
    append_pen(out, 0, shown->colours);
    out += "\x1b[H\x1b[2J";
    render_rows(*shown, screen, ALL_ROWS, out);
}

// Brings the terminal up to the screen: the rows changed since, or all of
// it after a resize or a resume.
void present() {
    if (drawn != nullptr && repaint_asked()) {
        repaint(*drawn);
    } else if (drawn != nullptr && rows_to_show != 0) {
        render_rows(*shown, *drawn, rows_to_show, out);
    }
    rows_to_show = 0;
    if (out.empty()) return;
    if (drawn != nullptr) {
        // What was drawn may have moved the picture's last row.
        int below = last_drawn_row(*drawn) + 1;
        std::string move;
        append_move(move, below < shown->rows ? below : shown->rows, 1);
        set_move_on_stop(move);
    }
    flush_output();
}

// At the end the terminal gets its own colours back wherever nothing is
// drawn: below the last row that shows anything, and right of the canvas.
void give_back_the_blank_rest(const TextScreen& screen) {
    int last = last_drawn_row(screen);
    if (last > shown->rows) last = shown->rows;
    out += "\x1b[0m";
    if (shown->columns > SCREEN_COLUMNS)
        for (int row = 1; row <= last; ++row) {
            append_move(out, row, SCREEN_COLUMNS + 1);
            out += "\x1b[K";
        }
    if (last < shown->rows) {
        append_move(out, last + 1, 1);
        out += "\x1b[J";
    }
}

timespec timespec_of(int64_t nanoseconds) {
    return timespec{static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
}

uint16_t device_info_of(int fd, uint16_t console_bit) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return 0;
    return static_cast<uint16_t>(0x80 | (isatty(fd) ? console_bit : 0));
}

}  // namespace

uint16_t platform_start() {
    start_clock();
    open_terminal();
    shown = new (std::nothrow) TerminalView;
    try {
        out.reserve(1 << 16);
    } catch (const std::bad_alloc&) {
        return OUT_OF_MEMORY;
    }
    if (shown == nullptr) return OUT_OF_MEMORY;
    const char* term = std::getenv("TERM");
    forget_shown(colour_mode_for(std::getenv("COLORTERM"), term), glyphs_of_locale(),
                 erases_in_background_colour(term, screen_fd));
    install_signal_handlers();
    return 0;
}

void platform_take_screen() {
    set_screen_taken(true);
    out += "\x1b[?25l";
}

void platform_show(const TextScreen& screen, uint32_t changed_rows) {
    drawn = &screen;
    if ((changed_rows & ALL_ROWS) == ALL_ROWS) {
        // A clear goes into the output at once, while the screen is still
        // clear: the terminal's own clear blanks what lies outside the
        // canvas too.
        render_rows(*shown, screen, ALL_ROWS, out);
        rows_to_show = 0;
        return;
    }
    rows_to_show |= changed_rows;
}

void platform_release_screen(const TextScreen& screen, const CursorPlace* cursor) {
    if (cursor != nullptr) {
        present();
        give_back_the_blank_rest(screen);
        int row = cursor->row < shown->rows ? cursor->row : shown->rows;
        int column = cursor->column < shown->columns ? cursor->column : shown->columns;
        append_move(out, row, column);
    } else {
        // After a report the terminal shows the report, not the model: the
        // rest below it gets the terminal's colours.
        out += "\x1b[0m\x1b[J";
    }
    out += SHOW_TERMINAL_AGAIN;
    set_screen_taken(false);
    flush_output();
}

bool platform_enhanced_keyboard() { return false; }

bool platform_take_key(KeyEntry* entry, bool) {
    present();
    return take_buffered_key(entry);
}

int platform_read_input_byte() {
    present();
    unsigned char byte;
    for (;;) {
        ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}

DosTime platform_time_of_day() {
    present();
    return read_clock();
}

// Sleeps until the clock reads `until`, waking early for a key, a signal
// (a resize or a resume among them) or nothing else.
void platform_idle(double until) {
    present();
    int64_t wait = nanoseconds_until_reading(until);
    if (wait <= 0) return;
    pollfd keyboard{KEYBOARD_FD, POLLIN, 0};
    timespec timeout = timespec_of(wait);
    int watched = keys_wanted() ? 1 : 0;
    if (ppoll(&keyboard, nfds_t(watched), &timeout, nullptr) > 0) read_arrivals();
}

bool platform_break_check() { return true; }

void platform_set_break_check(bool on) {
    if (on) {
        leave_raw_mode();
    } else {
        enter_raw_mode();
    }
}

uint16_t platform_device_info(int handle) {
    return device_info_of(handle, handle == 0 ? 0x01 : 0x02);
}

void platform_place_report(const TextScreen& screen, CursorPlace place) {
    present();
    append_move(out, place.row, place.column);
    append_pen(out, screen.current_attribute, shown->colours);
    flush_output();
}

void platform_put_char(uint8_t character) {
    while (write(STDOUT_FILENO, &character, 1) < 0 && errno == EINTR) {
    }
}

void platform_key_wait() {
    timespec pause{0, REPORT_PAUSE_NS};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    wait_for_a_fresh_key();
}

uint32_t platform_code_location(const void* resume_address) {
    Dl_info image;
    uintptr_t address = reinterpret_cast<uintptr_t>(resume_address);
    if (resume_address == nullptr) return 0;
    if (dladdr(resume_address, &image) != 0 && image.dli_fbase != nullptr)
        address -= reinterpret_cast<uintptr_t>(image.dli_fbase);
    return static_cast<uint32_t>(address);
}

void platform_exit(uint8_t status) {
    if (!out.empty()) flush_output();
    give_terminal_back();
    close_terminal();
    std::exit(status);
}
