// The marquee's floor: exactly the job a marquee frame needs and nothing
// more. In raw mode on its terminal it writes 9 bytes at once and then
// every 0.11 s (what a marquee step costs twad) and between them sleeps in ppoll on the
// keyboard, reading what comes; Escape or a hang-up ends it.
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr long PERIOD_NS = 110000000;
constexpr char FRAME[] = "\x1b[21;80Hx";  // 9 bytes

long long now_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000 + now.tv_nsec;
}

}  // namespace

int main() {
    termios saved, raw;
    if (tcgetattr(0, &saved) != 0) return 1;
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    long long next = now_ns();  // the first frame at once: the start-up's floor
    for (;;) {
        long long wait = next - now_ns();
        if (wait <= 0) {
            if (write(1, FRAME, sizeof FRAME - 1) < 0) break;
            next += PERIOD_NS;
            continue;
        }
        pollfd keyboard{0, POLLIN, 0};
        timespec timeout{time_t(wait / 1000000000), long(wait % 1000000000)};
        if (ppoll(&keyboard, 1, &timeout, nullptr) > 0) {
            char keys[256];
            ssize_t n = read(0, keys, sizeof keys);
            if (n <= 0) break;
            bool escape = false;
            for (ssize_t i = 0; i < n; ++i) escape = escape || keys[i] == 27;
            if (escape) break;
        }
    }
    tcsetattr(0, TCSANOW, &saved);
    return 0;
}
