// The terminal backend: the screen as VT escape sequences on the
// controlling terminal, keys decoded from what the terminal sends, raw mode
// standing in for break checking.
#include <dlfcn.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include "../../console/platform.h"
#include "../../console/run.h"
#include "../../console/screen.h"
#include "key_decoder.h"
#include "renderer.h"
#include "terminal_clock.h"
#include "terminal_kind.h"

namespace {

// How long a lone Escape byte waits for the rest of a sequence. Terminals
// send a key's sequence in one write, so its bytes arrive together even
// over a network link; 25 ms covers a sequence split across two packets
// and stays a small part of a 100 ms frame.
constexpr int ESCAPE_WAIT_MS = 25;
// Stands in for the busy loop before the key wait of a failure report.
constexpr long REPORT_PAUSE_NS = 250000000;
constexpr int KEYBOARD_FD = 0;
// Writes this large are wrapped in synchronized output, so that a
// terminal that knows it shows them at once.
constexpr size_t LARGE_WRITE = 1024;

const char SHOW_TERMINAL_AGAIN[] = "\x1b[0m\x1b[?25h";

int screen_fd = -1;  // the terminal the screen goes to; -1 when there is none
bool screen_fd_opened;
TerminalView* shown;
std::string out;
termios saved_settings;
volatile sig_atomic_t raw_mode;      // the terminal is in raw mode now
volatile sig_atomic_t screen_taken;  // the cursor mark is hidden
volatile sig_atomic_t repaint_wanted;
bool report_on_screen;

uint8_t pending[256];  // bytes the terminal sent, not yet decoded
int pending_length;

termios raw_settings() {
    termios raw = saved_settings;
    raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF | IXANY | PARMRK);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// Puts the terminal back as found: settings, cursor mark, colours. Safe in
// a signal handler; does nothing the second time.
void give_terminal_back() {
    if (screen_fd < 0) return;
    if (screen_taken) {
        screen_taken = 0;
        ssize_t ignored = write(screen_fd, SHOW_TERMINAL_AGAIN, sizeof SHOW_TERMINAL_AGAIN - 1);
        (void)ignored;
    }
    if (raw_mode) {
        raw_mode = 0;
        tcsetattr(screen_fd, TCSADRAIN, &saved_settings);
    }
}

void take_terminal_again() {
    if (screen_fd < 0) return;
    termios raw = raw_settings();
    if (tcsetattr(screen_fd, TCSANOW, &raw) == 0) raw_mode = 1;
    screen_taken = 1;
    repaint_wanted = 1;  // the next operation hides the cursor and repaints
}

void on_ending_signal(int signal_number) {
    give_terminal_back();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void on_stop_signal(int) {
    bool was_taken = screen_taken;
    give_terminal_back();
    // SIGSTOP stops even a process group the shell has left, where a
    // default SIGTSTP would be ignored; the program goes on here when
    // continued.
    std::raise(SIGSTOP);
    if (was_taken) take_terminal_again();
}

void on_continue_signal(int) {
    if (screen_taken) take_terminal_again();
}

void on_resize_signal(int) { repaint_wanted = 1; }

// A signal ignored at start (nohup, a background job) stays ignored.
void handle(int signal_number, void (*handler)(int)) {
    if (std::signal(signal_number, handler) == SIG_IGN) std::signal(signal_number, SIG_IGN);
}

void install_signal_handlers() {
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) handle(signal_number, on_ending_signal);
    handle(SIGTSTP, on_stop_signal);
    handle(SIGCONT, on_continue_signal);
    handle(SIGWINCH, on_resize_signal);
    std::signal(SIGPIPE, SIG_IGN);
}

// A terminal that went away ends the run quietly.
[[noreturn]] void terminal_lost() {
    screen_taken = 0;
    raw_mode = 0;
    std::_Exit(0);
}

void write_all(const char* bytes, size_t size) {
    size_t written = 0;
    while (screen_fd >= 0 && written < size) {
        ssize_t n = write(screen_fd, bytes + written, size - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            terminal_lost();
        }
    }
}

void flush_output() {
    if (out.size() >= LARGE_WRITE) out = "\x1b[?2026h" + out + "\x1b[?2026l";
    write_all(out.data(), out.size());
    out.clear();
}

void query_size(int* rows, int* columns) {
    winsize size{};
    bool known = screen_fd >= 0 && ioctl(screen_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
                 size.ws_col > 0;
    *rows = known ? size.ws_row : SCREEN_ROWS;
    *columns = known ? size.ws_col : SCREEN_COLUMNS;
}

// A standard handle closed at start reads as empty and writes nowhere, and
// nothing the program opens later can take its number.
void open_closed_standard_handles() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
}

int open_screen() {
    if (isatty(STDOUT_FILENO)) return STDOUT_FILENO;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    screen_fd_opened = fd >= 0;
    return fd;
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

void forget_shown(ColourMode colours, GlyphSet glyphs) {
    int rows, columns;
    query_size(&rows, &columns);
    reset_view(*shown, rows, columns, colours, glyphs);
}

// After a resize or a resume: the whole terminal again from the model.
void repaint(const TextScreen& screen) {
    repaint_wanted = 0;
    forget_shown(shown->colours, shown->glyphs);
    out += "\x1b[?25l";
    append_pen(out, 0, shown->colours);
    out += "\x1b[H\x1b[2J";
    render_rows(*shown, screen, ALL_ROWS, out);
}

// Reads what the keyboard has sent, waiting up to timeout_ms (-1: for
// ever) when nothing is there yet. False when nothing came.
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

// Decodes the next unit of what the keyboard sent: a key or a discarded
// sequence. An unfinished sequence gets one short wait for its rest.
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

uint16_t device_info_of(int fd, uint16_t console_bit) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return 0;
    return static_cast<uint16_t>(0x80 | (isatty(fd) ? console_bit : 0));
}

}  // namespace

uint16_t platform_start() {
    start_clock();
    open_closed_standard_handles();
    screen_fd = open_screen();
    shown = new (std::nothrow) TerminalView;
    try {
        out.reserve(1 << 16);
    } catch (const std::bad_alloc&) {
        return OUT_OF_MEMORY;
    }
    if (shown == nullptr) return OUT_OF_MEMORY;
    forget_shown(colour_mode_for(std::getenv("COLORTERM"), std::getenv("TERM")), glyphs_of_locale());
    install_signal_handlers();
    return 0;
}

void platform_take_screen() {
    screen_taken = 1;
    out += "\x1b[?25l";
}

void platform_show(const TextScreen& screen, uint32_t changed_rows) {
    if (repaint_wanted) {
        repaint(screen);
    } else {
        render_rows(*shown, screen, changed_rows, out);
    }
    flush_output();
}

void platform_release_screen(int row, int column) {
    if (repaint_wanted && !report_on_screen) repaint(console_screen);
    out += SHOW_TERMINAL_AGAIN;
    if (!report_on_screen) {
        int shown_row = row < shown->rows ? row : shown->rows;
        int shown_column = column < SCREEN_COLUMNS ? column : SCREEN_COLUMNS;
        if (shown_column > shown->columns) shown_column = shown->columns;
        append_move(out, shown_row, shown_column);
    }
    screen_taken = 0;
    flush_output();
}

bool platform_enhanced_keyboard() { return false; }

bool platform_take_key(KeyEntry* entry) {
    Decoded unit;
    while (next_unit(&unit, 0)) {
        if (unit.has_key) {
            *entry = unit.key;
            return true;
        }
    }
    return false;
}

int platform_read_input_byte() {
    unsigned char byte;
    for (;;) {
        ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}

DosTime platform_time_of_day() { return read_clock(); }

bool platform_break_check() { return true; }

void platform_set_break_check(bool on) {
    if (screen_fd < 0) return;
    if (on) {
        if (raw_mode) {
            raw_mode = 0;
            tcsetattr(screen_fd, TCSADRAIN, &saved_settings);
        }
    } else if (tcgetattr(screen_fd, &saved_settings) == 0) {
        termios raw = raw_settings();
        // TCSANOW: keys typed before the start stay readable.
        if (tcsetattr(screen_fd, TCSANOW, &raw) == 0) raw_mode = 1;
    }
}

uint16_t platform_device_info(int handle) {
    return device_info_of(handle, handle == 0 ? 0x01 : 0x02);
}

void platform_put_char(uint8_t character) {
    // A report on the terminal starts where the screen's cursor is.
    if (screen_fd == STDOUT_FILENO && console_screen_used && !report_on_screen) {
        report_on_screen = true;
        int column = console_screen.cursor_column;
        append_move(out, console_screen.cursor_row, column > SCREEN_COLUMNS ? SCREEN_COLUMNS : column);
        append_pen(out, console_screen.current_attribute, shown->colours);
        flush_output();
    }
    while (write(STDOUT_FILENO, &character, 1) < 0 && errno == EINTR) {
    }
}

void platform_key_wait() {
    timespec pause{0, REPORT_PAUSE_NS};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    tcflush(KEYBOARD_FD, TCIFLUSH);
    pending_length = 0;
    Decoded unit;
    next_unit(&unit, -1);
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
    flush_output();
    give_terminal_back();
    if (screen_fd_opened && screen_fd >= 0) close(screen_fd);
    std::exit(status);
}
