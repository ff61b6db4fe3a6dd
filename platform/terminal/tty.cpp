#include "tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "../../console/platform.h"
#include "terminal_state.h"

const char SHOW_TERMINAL_AGAIN[] = "\x1b[0m\x1b[?25h";

namespace {

termios raw_settings() {
    termios raw = terminal.saved_settings;
    raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF | IXANY | PARMRK);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void apply_raw_settings() {
    termios raw = raw_settings();
    // TCSANOW: keys typed before stay readable.
    if (tcsetattr(terminal.screen_fd, TCSANOW, &raw) == 0) terminal.raw_mode = 1;
}

void take_terminal_again() {
    if (terminal.screen_fd < 0) return;
    apply_raw_settings();
    terminal.screen_taken = 1;
    terminal.repaint_wanted = 1;  // the next operation hides the cursor and repaints
}

void on_ending_signal(int signal_number) {
    give_terminal_back();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void on_stop_signal(int) {
    bool was_taken = terminal.screen_taken;
    give_terminal_back();
    // SIGSTOP stops even a process group the shell has left, where a
    // default SIGTSTP would be ignored; the program goes on here when
    // continued.
    std::raise(SIGSTOP);
    if (was_taken) take_terminal_again();
}

void on_continue_signal(int) {
    if (terminal.screen_taken) take_terminal_again();
}

void on_resize_signal(int) { terminal.repaint_wanted = 1; }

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
        terminal.screen_fd = STDOUT_FILENO;
        return;
    }
    terminal.screen_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    terminal.screen_fd_opened = terminal.screen_fd >= 0;
}

void close_terminal() {
    if (terminal.screen_fd_opened && terminal.screen_fd >= 0) close(terminal.screen_fd);
    terminal.screen_fd = -1;
}

void query_size(int* rows, int* columns) {
    winsize size{};
    bool known = terminal.screen_fd >= 0 && ioctl(terminal.screen_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
                 size.ws_col > 0;
    *rows = known ? size.ws_row : SCREEN_ROWS;
    *columns = known ? size.ws_col : SCREEN_COLUMNS;
}

void enter_raw_mode() {
    if (terminal.screen_fd >= 0 && tcgetattr(terminal.screen_fd, &terminal.saved_settings) == 0) apply_raw_settings();
}

void leave_raw_mode() {
    if (!terminal.raw_mode) return;
    terminal.raw_mode = 0;
    tcsetattr(terminal.screen_fd, TCSADRAIN, &terminal.saved_settings);
}

void set_screen_taken(bool taken) { terminal.screen_taken = taken; }

void set_move_on_stop(const std::string& move) {
    if (move.size() > sizeof terminal.move_to_stop) return;
    terminal.move_to_stop_length = 0;  // a handler that comes now writes no move
    move.copy(terminal.move_to_stop, move.size());
    terminal.move_to_stop_length = sig_atomic_t(move.size());
}

// Safe in a signal handler.
void give_terminal_back() {
    if (terminal.screen_fd < 0) return;
    if (terminal.screen_taken) {
        terminal.screen_taken = 0;
        ssize_t ignored = write(terminal.screen_fd, terminal.move_to_stop, size_t(terminal.move_to_stop_length));
        ignored = write(terminal.screen_fd, SHOW_TERMINAL_AGAIN, sizeof SHOW_TERMINAL_AGAIN - 1);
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
    if (!terminal.repaint_wanted) return false;
    terminal.repaint_wanted = 0;
    return true;
}

void write_all(const char* bytes, size_t size) {
    size_t written = 0;
    while (terminal.screen_fd >= 0 && written < size) {
        ssize_t n = write(terminal.screen_fd, bytes + written, size - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            terminal_lost();
        }
    }
}

void terminal_lost() { std::_Exit(0); }
