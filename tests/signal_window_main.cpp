// twad taking a SIGTERM at one chosen instant of entering or leaving raw
// mode, or of showing the cursor mark again at the end, for the tests that
// every such instant leaves the terminal as it was; or a SIGCONT at the
// last instant before it stops itself. TWAD_SIGNAL_AT names the instant:
// "entered-raw" (just after the settings went raw), "leaving-raw" (just
// before they are put back), "showing-cursor" (just before the write that
// shows the cursor mark at the end), "stopping" (just before the SIGSTOP
// it sends itself on a SIGTSTP goes out). Linked with --wrap for
// tcsetattr, write and kill.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "../advert/advert.h"
#include "../console/run.h"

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
    return result;
}

extern "C" ssize_t __wrap_write(int fd, const void* bytes, size_t size) {
    if (memmem(bytes, size, "\x1b[?25h", 6) != nullptr && signal_at("showing-cursor")) raise(SIGTERM);
    return __real_write(fd, bytes, size);
}

extern "C" int __real_kill(pid_t pid, int signal_number);

extern "C" int __wrap_kill(pid_t pid, int signal_number) {
    if (pid == getpid() && signal_number == SIGSTOP && signal_at("stopping")) raise(SIGCONT);
    return __real_kill(pid, signal_number);
}

int main() { start_run(run_advert); }
