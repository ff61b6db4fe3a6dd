#include "terminal_clock.h"

#include <ctime>
#include <cerrno>

namespace {

int64_t start_of_day_ns;
int64_t start_monotonic_ns;
int64_t last_hundredth = -1;
int repeats;  // readings in a row that gave last_hundredth again

int64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t hundredth_at(int64_t elapsed_ns) {
    return (start_of_day_ns + elapsed_ns) / NANOSECONDS_PER_HUNDREDTH;
}

void rest_until(int64_t elapsed_ns) {
#if defined(__linux__)
    int64_t wake = start_monotonic_ns + elapsed_ns;
    timespec at{static_cast<time_t>(wake / 1000000000), static_cast<long>(wake % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
#else
    int64_t wait = elapsed_ns - (monotonic_ns() - start_monotonic_ns);
    if (wait <= 0) return;
    timespec pause{static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
#endif
}

}  // namespace

DosTime time_at(int64_t start_ns, int64_t elapsed_ns) {
    return dos_time_of(static_cast<int32_t>((start_ns + elapsed_ns) / NANOSECONDS_PER_HUNDREDTH % HUNDREDTHS_PER_DAY));
}

void start_clock() {
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    start_monotonic_ns = monotonic_ns();
    std::tm local{};
    time_t seconds = wall.tv_sec;
    localtime_r(&seconds, &local);
    int64_t second_of_day = (int64_t(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec;
    start_of_day_ns = second_of_day * 1000000000 + wall.tv_nsec;
    last_hundredth = -1;
}

DosTime read_clock() {
    int64_t elapsed = monotonic_ns() - start_monotonic_ns;
    int64_t hundredth = hundredth_at(elapsed);
    // The first repeat comes back at once: it is the starting reading of a
    // wait taken right after the previous wait ended, which a spinning
    // reader would also get. Only a second repeat means a reader polling
    // within one hundredth, and it rests until the next.
    repeats = hundredth == last_hundredth ? repeats + 1 : 0;
    if (repeats >= 2) {
        rest_until((hundredth + 1) * NANOSECONDS_PER_HUNDREDTH - start_of_day_ns);
        elapsed = monotonic_ns() - start_monotonic_ns;
        hundredth = hundredth_at(elapsed);
        repeats = 0;
    }
    last_hundredth = hundredth;
    return time_at(start_of_day_ns, elapsed);
}
