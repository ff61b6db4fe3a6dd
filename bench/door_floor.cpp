// The door's floor: exactly the job a door's marquee frame needs on a
// caller's connection (standard input and output) and nothing more. It
// writes 88 bytes (a move to row 21 and the row) on the clock's next 10 ms
// mark after each 0.1 s, the position question with every tenth, and
// between them sleeps in ppoll on the connection, reading what comes;
// Escape or a hang-up ends it.
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr long long PERIOD_NS = 100000000, MARK_NS = 10000000;

long long now_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000 + now.tv_nsec;
}

// The first 10 ms mark at or after `at`.
long long on_a_mark(long long at) { return (at + MARK_NS - 1) / MARK_NS * MARK_NS; }

}  // namespace

int main() {
    char frame[96] = "\x1b[21;1H";
    size_t row_start = std::strlen(frame);
    std::memset(frame + row_start, 'x', 80);
    std::memcpy(frame + row_start + 80, "\x1b[6n", 4);
    long long next = on_a_mark(now_ns() + PERIOD_NS);
    for (int frames = 0;;) {
        long long wait = next - now_ns();
        if (wait <= 0) {
            size_t size = row_start + 80 + (++frames % 10 == 0 ? 4 : 0);
            if (write(1, frame, size) < 0) break;
            next = on_a_mark(next + PERIOD_NS);
            continue;
        }
        pollfd connection{0, POLLIN, 0};
        timespec timeout{time_t(wait / 1000000000), long(wait % 1000000000)};
        if (ppoll(&connection, 1, &timeout, nullptr) > 0) {
            char bytes[512];
            ssize_t n = read(0, bytes, sizeof bytes);
            if (n <= 0 || (n == 1 && bytes[0] == 27)) break;  // a hang-up, or a lone Escape
        }
    }
    return 0;
}
