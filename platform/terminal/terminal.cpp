// The terminal backend: the screen as VT escape sequences on the
// controlling terminal, keys decoded from what the terminal sends, raw mode
// standing in for break checking.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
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

namespace {

// How long a lone Escape byte waits for the rest of a sequence. Terminals
// send a key's sequence in one write, so its bytes arrive together even
// over a network link; 25 ms covers a sequence split across two packets
// and stays a small part of a 100 ms frame.
constexpr int ESCAPE_WAIT_MS = 25;
// Stands in for the busy loop before the key wait of a failure report.
constexpr long REPORT_PAUSE_NS = 250000000;
constexpr int KEYBOARD_FD = 0;

int screen_fd = -1;  // the terminal the screen goes to; -1 when there is none
bool screen_fd_opened;
TerminalView* shown;
std::string out;
termios saved_settings;
bool raw_mode;
bool report_on_screen;

uint8_t pending[256];  // bytes the terminal sent, not yet decoded
int pending_length;

void flush_output() {
    size_t written = 0;
    while (screen_fd >= 0 && written < out.size()) {
        ssize_t n = write(screen_fd, out.data() + written, out.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            screen_fd = -1;  // the terminal went away: show nothing more
        }
    }
    out.clear();
}

void query_size(int* rows, int* columns) {
    winsize size{};
    bool known = screen_fd >= 0 && ioctl(screen_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
                 size.ws_col > 0;
    *rows = known ? size.ws_row : SCREEN_ROWS;
    *columns = known ? size.ws_col : SCREEN_COLUMNS;
}

int open_screen() {
    if (isatty(STDOUT_FILENO)) return STDOUT_FILENO;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    screen_fd_opened = fd >= 0;
    return fd;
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
    if (ready <= 0 || !(keyboard.revents & POLLIN)) return false;
    ssize_t n = read(KEYBOARD_FD, pending + pending_length, sizeof pending - pending_length);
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

void enter_raw_mode() {
    if (screen_fd < 0 || tcgetattr(screen_fd, &saved_settings) != 0) return;
    termios raw = saved_settings;
    raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF | IXANY | PARMRK);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // TCSANOW: keys typed before the start stay readable.
    if (tcsetattr(screen_fd, TCSANOW, &raw) == 0) raw_mode = true;
}

void leave_raw_mode() {
    if (!raw_mode) return;
    if (screen_fd >= 0) tcsetattr(screen_fd, TCSADRAIN, &saved_settings);
    raw_mode = false;
}

uint16_t device_info_of(int fd, uint16_t console_bit) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return 0;
    return static_cast<uint16_t>(0x80 | (isatty(fd) ? console_bit : 0));
}

}  // namespace

uint16_t platform_start() {
    start_clock();
    screen_fd = open_screen();
    shown = new (std::nothrow) TerminalView;
    try {
        out.reserve(1 << 16);
    } catch (const std::bad_alloc&) {
        return OUT_OF_MEMORY;
    }
    if (shown == nullptr) return OUT_OF_MEMORY;
    int rows, columns;
    query_size(&rows, &columns);
    reset_view(*shown, rows, columns);
    return 0;
}

void platform_take_screen() { out += "\x1b[?25l"; }

void platform_show(const TextScreen& screen, uint32_t changed_rows) {
    render_rows(*shown, screen, changed_rows, out);
    flush_output();
}

void platform_release_screen(int row, int column) {
    out += "\x1b[0m";
    if (!report_on_screen) {
        int shown_row = row < shown->rows ? row : shown->rows;
        int shown_column = column < SCREEN_COLUMNS ? column : SCREEN_COLUMNS;
        if (shown_column > shown->columns) shown_column = shown->columns;
        append_move(out, shown_row, shown_column);
    }
    out += "\x1b[?25h";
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
    if (on) {
        leave_raw_mode();
    } else {
        enter_raw_mode();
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
        append_pen(out, console_screen.current_attribute);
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
    if (screen_fd_opened && screen_fd >= 0) close(screen_fd);
    std::exit(status);
}
