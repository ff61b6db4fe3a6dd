// The caller's connection on Unix: a socket, a pipe or a terminal (a stdio
// door through a pseudo-terminal), by its descriptors.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "../common/host_clock.h"
#include "../common/posix_output_queue.h"
#include "../common/posix_raw_mode.h"
#include "door_line.h"

namespace {

struct Line {
    int input = 0, output = 1;
    unsigned long queue_query = 0;  // how the connection is asked what it still holds
    // A terminal connection in raw mode while the run has its break
    // checking off.
    termios saved_settings{};
    volatile sig_atomic_t raw_mode = 0;
};

Line line;

void restore_settings() {
    if (line.raw_mode) tcsetattr(line.input, TCSANOW, &line.saved_settings);
    line.raw_mode = 0;
}

// A board's SIGHUP is the caller hanging up, and ends the run as every
// other hang-up does; the other ending signals end it as they do.
void on_ending_signal(int signal_number) {
    restore_settings();
    if (signal_number == SIGHUP) _exit(0);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

}  // namespace

void line_open(intptr_t input, intptr_t output) {
    line.input = int(input);
    line.output = int(output);
    line.queue_query = queue_query_of(line.output);
    // A write to a caller who is gone fails with EPIPE, and ends the run.
    signal(SIGPIPE, SIG_IGN);
}

void line_start() {
    for (int signal_number : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) signal(signal_number, on_ending_signal);
}

[[noreturn]] void line_hung_up() {
    restore_settings();
    _exit(0);
}

void line_send(const char* at, size_t left) {
    while (left > 0) {
        ssize_t n = write(line.output, at, left);
        if (n > 0) {
            at += n;
            left -= size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd output{line.output, POLLOUT, 0};
            poll(&output, 1, -1);
        } else {
            line_hung_up();
        }
    }
}

int line_receive(uint8_t* into, int room, bool ready) {
    for (;;) {
        if (!ready) {
            pollfd input{line.input, POLLIN, 0};
            int waiting = poll(&input, 1, 0);
            if (waiting < 0 && errno == EINTR) continue;
            if (waiting <= 0) return 0;
        }
        ssize_t n = read(line.input, into, size_t(room));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        if (n <= 0) line_hung_up();
        return int(n);
    }
}

bool line_wait(int64_t wait_ns) {
    pollfd input{line.input, POLLIN, 0};
    if (wait_ns < 0) {
        int ready;
        while ((ready = poll(&input, 1, -1)) < 0 && errno == EINTR) {
        }
        return ready > 0;
    }
    timespec timeout = timespec_of(wait_ns);
    return ppoll(&input, 1, &timeout, nullptr) > 0;
}

long line_queued() { return bytes_queued(line.output, line.queue_query); }

void line_keys_raw(bool on) {
    if (!on) {
        restore_settings();
        return;
    }
    if (!isatty(line.input) || tcgetattr(line.input, &line.saved_settings) != 0) return;
    termios raw = raw_settings_of(line.saved_settings, true);
    line.raw_mode = 1;
    if (tcsetattr(line.input, TCSANOW, &raw) != 0) line.raw_mode = 0;
}

[[noreturn]] void line_exit(uint8_t status) {
    restore_settings();
    std::exit(status);
}
