#include "tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "../../console/screen.h"

int screen_fd = -1;
const char SHOW_TERMINAL_AGAIN[] = "\x1b[0m\x1b[?25h";

namespace {

bool screen_fd_opened;
termios saved_settings;
volatile sig_atomic_t raw_mode;      // the terminal is in raw mode now
volatile sig_atomic_t screen_taken;  // the cursor mark is hidden
volatile sig_atomic_t repaint_wanted;
// The move to below the picture, ready for a signal handler to write.
char move_to_stop[16];
volatile sig_atomic_t move_to_stop_length;

termios raw_settings() {
    termios raw = saved_settings;
    raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF | IXANY | PARMRK);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void apply_raw_settings() {
    termios raw = raw_settings();
    // TCSANOW: keys typed before stay readable.
    if (tcsetattr(screen_fd, TCSANOW, &raw) == 0) raw_mode = 1;
}

void take_terminal_again() {
    if (screen_fd < 0) return;
    apply_raw_settings();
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

// A standard handle closed at start reads as empty and writes nowhere, and
// nothing opened later can take its number.
void open_closed_standard_handles() {
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDWR);
}

}  // namespace

void open_terminal() {
    open_closed_standard_handles();
    if (isatty(STDOUT_FILENO)) {
        screen_fd = STDOUT_FILENO;
        return;
    }
    screen_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    screen_fd_opened = screen_fd >= 0;
}

void close_terminal() {
    if (screen_fd_opened && screen_fd >= 0) close(screen_fd);
    screen_fd = -1;
}

void query_size(int* rows, int* columns) {
    winsize size{};
    bool known = screen_fd >= 0 && ioctl(screen_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
                 size.ws_col > 0;
    *rows = known ? size.ws_row : SCREEN_ROWS;
    *columns = known ? size.ws_col : SCREEN_COLUMNS;
}

void enter_raw_mode() {
    if (screen_fd >= 0 && tcgetattr(screen_fd, &saved_settings) == 0) apply_raw_settings();
}

void leave_raw_mode() {
    if (!raw_mode) return;
    raw_mode = 0;
    tcsetattr(screen_fd, TCSADRAIN, &saved_settings);
}

void set_screen_taken(bool taken) { screen_taken = taken; }

void set_move_on_stop(const std::string& move) {
    if (move.size() > sizeof move_to_stop) return;
    move_to_stop_length = 0;  // a handler that comes now writes no move
    move.copy(move_to_stop, move.size());
    move_to_stop_length = sig_atomic_t(move.size());
}

// Safe in a signal handler.
void give_terminal_back() {
    if (screen_fd < 0) return;
    if (screen_taken) {
        screen_taken = 0;
        ssize_t ignored = write(screen_fd, move_to_stop, size_t(move_to_stop_length));
        ignored = write(screen_fd, SHOW_TERMINAL_AGAIN, sizeof SHOW_TERMINAL_AGAIN - 1);
        (void)ignored;
    }
    leave_raw_mode();
}

void install_signal_handlers() {
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) handle(signal_number, on_ending_signal);
    handle(SIGTSTP, on_stop_signal);
    handle(SIGCONT, on_continue_signal);
    handle(SIGWINCH, on_resize_signal);
    std::signal(SIGPIPE, SIG_IGN);
}

bool repaint_asked() {
    if (!repaint_wanted) return false;
    repaint_wanted = 0;
    return true;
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

void terminal_lost() { std::_Exit(0); }
