// twad taking a SIGTERM at one chosen instant of entering or leaving raw
// mode, or of showing the cursor mark again at the end, for the tests that
// every such instant leaves the terminal as it was; or a SIGCONT at the
// last instant before it stops itself. TWAD_SIGNAL_AT names the instant:
// "entered-raw" (just after the settings went raw), "leaving-raw" (just
// before they are put back), "showing-cursor" (just before the write that
// shows the cursor mark at the end), "stopping" (just before the SIGSTOP
// it sends itself on a SIGTSTP goes out). "entered-raw-stop" is a SIGTSTP
// just after the settings went raw, before the screen is taken;
// "stalled", a SIGTERM once the marquee has begun, with the terminal then
// taking nothing (every write to it EAGAIN) until its pending output is
// thrown away (tcflush). Linked with --wrap for tcsetattr, write, kill and
// tcflush.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "../../advert/advert.h"
#include "../../console/run.h"

namespace {

bool signal_at(const char* instant) {
    static const char* chosen = std::getenv("TWAD_SIGNAL_AT");
    static bool sent = false;
    if (sent || chosen == nullptr || std::strcmp(chosen, instant) != 0) return false;
    sent = true;
    return true;
}

}  // namespace

extern "C" int __real_tcsetattr(int fd, int when, const termios* settings);
extern "C" ssize_t __real_write(int fd, const void* bytes, size_t size);

extern "C" int __wrap_tcsetattr(int fd, int when, const termios* settings) {
    bool raw = (settings->c_lflag & ICANON) == 0;
    if (!raw && signal_at("leaving-raw")) raise(SIGTERM);
    int result = __real_tcsetattr(fd, when, settings);
    if (raw && signal_at("entered-raw")) raise(SIGTERM);
    if (raw && signal_at("entered-raw-stop")) raise(SIGTSTP);
    return result;
}

namespace {
volatile sig_atomic_t stalled = 0;
}

extern "C" ssize_t __wrap_write(int fd, const void* bytes, size_t size) {
    if (memmem(bytes, size, "\x1b[?25h", 6) != nullptr && signal_at("showing-cursor")) raise(SIGTERM);
    if (fd == STDOUT_FILENO && stalled) {
        errno = EAGAIN;
        return -1;
    }
    ssize_t written = __real_write(fd, bytes, size);
    if (fd == STDOUT_FILENO && memmem(bytes, size, "\x1b[21;", 5) != nullptr && signal_at("stalled")) {
        stalled = 1;
        raise(SIGTERM);
    }
    return written;
}

extern "C" int __real_tcflush(int fd, int queue);

extern "C" int __wrap_tcflush(int fd, int queue) {
    if (queue == TCOFLUSH || queue == TCIOFLUSH) stalled = 0;
    return __real_tcflush(fd, queue);
}

extern "C" int __real_kill(pid_t pid, int signal_number);

extern "C" int __wrap_kill(pid_t pid, int signal_number) {
    if (pid == getpid() && signal_number == SIGSTOP && signal_at("stopping")) raise(SIGCONT);
    return __real_kill(pid, signal_number);
}

int main() { start_run(run_advert); }
