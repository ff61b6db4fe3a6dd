#include "tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "../../console/platform.h"
#include "../common/posix_raw_mode.h"
#include "terminal_state.h"

#if defined(__SANITIZE_ADDRESS__)
#define TWAD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TWAD_SANITIZED 1
#endif
#endif
#if defined(TWAD_SANITIZED)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

const char SHOW_TERMINAL_AGAIN[] = "\x1b[0m\x1b[?25h";

namespace {

// The flag goes first: a signal that comes while the settings change
// already puts them back. Output processing stays: a failure report's
// lines end as the terminal's do.
void apply_raw_settings() {
    termios raw = raw_settings_of(terminal.saved_settings, false);
    terminal.raw_mode = 1;
    // TCSANOW: keys typed before stay readable.
    if (tcsetattr(terminal.screen_fd, TCSANOW, &raw) != 0) terminal.raw_mode = 0;
}

void take_terminal_again() {
    if (terminal.screen_fd < 0) return;
    apply_raw_settings();
    terminal.screen_taken = 1;
    terminal.repaint_wanted = 1;  // the next operation hides the cursor and repaints
}

// Every signal whose default action ends the process: it gives the terminal
// back first. Real-time signals are added at installation.
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGPIPE,   SIGUSR1,   SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR,    SIGSTKFLT, SIGSYS,
                                  SIGTRAP, SIGABRT,   SIGIO,   SIGILL,  SIGSEGV,   SIGBUS,  SIGFPE};

// What each signal did before, put back before it is raised again: the
// default action, or a sanitizer's report.
struct sigaction previous_action[NSIG];

// A fault the processor raised: the instruction runs again when the
// handler returns, and faults again.
bool is_processor_fault(int signal_number, const siginfo_t* info) {
    bool fault = signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGILL ||
                 signal_number == SIGFPE;
    return fault && info != nullptr && info->si_code > 0;
}

// The terminal back as it was, then the signal's own end, with the previous
// action in place, so that the exit status tells the truth.
void on_ending_signal(int signal_number, siginfo_t* info, void*) {
    give_terminal_back(true);
    sigaction(signal_number, &previous_action[signal_number], nullptr);
    if (!is_processor_fault(signal_number, info)) raise(signal_number);
}

// A stop gives the terminal back and stops; the program goes on here when
// continued. A continue sent right after the stop may come before the stop
// takes effect, even between a last look for one and the SIGSTOP, which
// would then wait for a continue already spent. So from the moment
// continues are let in (one that came at entry arrives then) until the
// program runs again, the continue's handler jumps out, past the stop.
// SIGSTOP stops even a process group the shell has left, where a default
// SIGTSTP would be ignored.
void on_stop_signal(int) {
    // What was taken at this moment is taken again after: the screen, or
    // raw mode alone when the stop came before the first frame.
    bool was_taken = terminal.screen_taken;
    bool was_raw = terminal.raw_mode;
    give_terminal_back(true);
    sigset_t continue_signal;
    sigemptyset(&continue_signal);
    sigaddset(&continue_signal, SIGCONT);
    if (sigsetjmp(terminal.stop_cancelled, 0) == 0) {
        terminal.stopping = 1;
        sigprocmask(SIG_UNBLOCK, &continue_signal, nullptr);
        kill(getpid(), SIGSTOP);
    }
    terminal.stopping = 0;
    sigprocmask(SIG_BLOCK, &continue_signal, nullptr);
    if (was_taken) {
        take_terminal_again();
    } else if (was_raw) {
        apply_raw_settings();
    }
}

// A continue after a stop from outside (SIGSTOP), while the shell may
// have changed the settings: raw again where they were.
void on_continue_signal(int) {
    if (terminal.stopping) siglongjmp(terminal.stop_cancelled, 1);
    if (terminal.screen_taken) {
        take_terminal_again();
    } else if (terminal.raw_mode) {
        apply_raw_settings();
    }
}

void on_resize_signal(int) { terminal.repaint_wanted = 1; }

// Installs a handler that runs with every other signal blocked, so that no
// handler ever sees another one's half-done work. A signal ignored at
// start (nohup, a background job) stays ignored.
void handle(int signal_number, void (*handler)(int), void (*with_info)(int, siginfo_t*, void*) = nullptr) {
    struct sigaction action {};
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (with_info != nullptr) {
        action.sa_sigaction = with_info;
        action.sa_flags |= SA_SIGINFO;
    } else {
        action.sa_handler = handler;
    }
    // Set and read in one call; an ignored one is put back. The caller
    // holds every signal blocked meanwhile, so none comes to the handler
    // in between, and one pending for an ignored signal is dropped as it
    // would have been.
    struct sigaction& previous = previous_action[signal_number];
    if (sigaction(signal_number, &action, &previous) != 0) return;
    if (previous.sa_handler == SIG_IGN) sigaction(signal_number, &previous, nullptr);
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

// The flag goes last: a signal that comes while the settings are put back
// puts them back too.
void leave_raw_mode() {
    if (!terminal.raw_mode) return;
    // At once: what was written went out before, or, to a stalled terminal,
    // will not, and waiting for it to drain would hold the program for ever.
    tcsetattr(terminal.screen_fd, TCSANOW, &terminal.saved_settings);
    terminal.raw_mode = 0;
}

void set_screen_taken(bool taken) { terminal.screen_taken = taken; }

void set_move_on_stop(const std::string& move) {
    if (move.size() > sizeof terminal.move_to_stop) return;
    terminal.move_to_stop_length = 0;  // a handler that comes now writes no move
    move.copy(terminal.move_to_stop, move.size());
    terminal.move_to_stop_length = sig_atomic_t(move.size());
}

namespace {

// Ends a synchronized update a frame may have left open when a signal cut
// its write short; a terminal with none open ignores it.
constexpr char END_UPDATE[] = "\x1b[?2026l";
// How long the restoring bytes wait in all for a terminal without room.
constexpr int RESTORE_WAIT_MS = 250;

// Writes bytes of the restore, safe in a signal handler: a terminal that
// takes no more (its reader stalled) is waited for, but only while the
// budget lasts, never for ever. With `discard` (a signal's end or stop,
// which a repaint follows if anything), what the terminal has yet to take
// is thrown away first, to make room.
void write_briefly(const char* bytes, size_t size, int* budget_ms, bool* discard) {
    size_t written = 0;
    while (written < size) {
        ssize_t n = write(terminal.screen_fd, bytes + written, size - written);
        if (n > 0) {
            written += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && *discard) {
            tcflush(terminal.screen_fd, TCOFLUSH);
            *discard = false;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && *budget_ms > 0) {
            int slice = *budget_ms < 10 ? *budget_ms : 10;
            pollfd screen{terminal.screen_fd, POLLOUT, 0};
            poll(&screen, 1, slice);
            *budget_ms -= slice;
        } else {
            return;
        }
    }
}

}  // namespace

// Safe in a signal handler. Each flag is cleared once its step is done, so
// that a signal coming in between does the step again rather than not at
// all. The terminal is written without blocking for the while, so that a
// stalled one cannot hold the program, and its flags are put back after.
void give_terminal_back(bool discard_unsent) {
    if (terminal.screen_fd < 0) return;
    if (terminal.screen_taken) {
        int saved_errno = errno;
        int flags = fcntl(terminal.screen_fd, F_GETFL);
        if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(terminal.screen_fd, F_SETFL, flags | O_NONBLOCK);
        int budget_ms = RESTORE_WAIT_MS;
        bool discard = discard_unsent;
        write_briefly(END_UPDATE, sizeof END_UPDATE - 1, &budget_ms, &discard);
        write_briefly(terminal.move_to_stop, size_t(terminal.move_to_stop_length), &budget_ms, &discard);
        write_briefly(SHOW_TERMINAL_AGAIN, sizeof SHOW_TERMINAL_AGAIN - 1, &budget_ms, &discard);
        if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(terminal.screen_fd, F_SETFL, flags);
        errno = saved_errno;
        terminal.screen_taken = 0;
    }
    leave_raw_mode();
}

#if defined(TWAD_SANITIZED)
// A sanitizer's report ends the process without a signal: the terminal
// goes back first there too. Each sanitizer library loaded has a death
// callback of its own (GCC's address and undefined behaviour sanitizers
// are two), so it is set in every one.
void give_terminal_back_at_sanitizer_reports() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "san") == nullptr) return 0;
            void* library = dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD);
            if (library == nullptr) return 0;
            using SetCallback = void (*)(void (*)());
            if (auto set = reinterpret_cast<SetCallback>(dlsym(library, "__sanitizer_set_death_callback")))
                set([] { give_terminal_back(true); });
            dlclose(library);
            return 0;
        },
        nullptr);
}
#endif

void install_signal_handlers() {
    sigset_t every, before;
    sigfillset(&every);
    sigprocmask(SIG_BLOCK, &every, &before);
    for (int signal_number : ENDING_SIGNALS) handle(signal_number, nullptr, on_ending_signal);
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        handle(signal_number, nullptr, on_ending_signal);
    handle(SIGTSTP, on_stop_signal);
    handle(SIGCONT, on_continue_signal);
    handle(SIGWINCH, on_resize_signal);
    sigprocmask(SIG_SETMASK, &before, nullptr);
#if defined(TWAD_SANITIZED)
    give_terminal_back_at_sanitizer_reports();
#endif
}

bool repaint_asked() {
    if (!terminal.repaint_wanted) return false;
    terminal.repaint_wanted = 0;
    return true;
}

// A terminal that takes no more for now (non-blocking, and its reader
// stalled) is waited for without spinning; one that hung up ends the run.
void write_all(const char* bytes, size_t size) {
    size_t written = 0;
    while (terminal.screen_fd >= 0 && written < size) {
        ssize_t n = write(terminal.screen_fd, bytes + written, size - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd screen{terminal.screen_fd, POLLOUT, 0};
            if (poll(&screen, 1, -1) > 0 && (screen.revents & (POLLHUP | POLLERR | POLLNVAL))) terminal_lost();
        } else if (n < 0 && errno != EINTR) {
            terminal_lost();
        }
    }
}

void terminal_lost() { std::_Exit(0); }
