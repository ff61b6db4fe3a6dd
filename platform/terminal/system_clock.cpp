// The terminal's clock over the system's: the local time at start and the
// monotonic clock since.
#include <ctime>

#include "system_clock.h"
#include "terminal_state.h"

namespace {

int64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * NANOSECONDS_PER_SECOND + now.tv_nsec;
}

int64_t elapsed_ns() { return monotonic_ns() - terminal.start_monotonic_ns; }

}  // namespace

void start_clock() {
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    // Read right after the wall clock, so that both stand for the same moment; any work put
    // between the two reads would make every later reading lag by that much.
    terminal.start_monotonic_ns = monotonic_ns();
    std::tm local{};
    time_t seconds = wall.tv_sec;
    localtime_r(&seconds, &local);
    terminal.start_of_day_ns = nanoseconds_of_day(local.tm_hour, local.tm_min, local.tm_sec, wall.tv_nsec);
}

DosTime read_clock() { return time_at(terminal.start_of_day_ns, elapsed_ns()); }

// The wait is worked out from monotonic time, so a wall clock set during the run does not change
// it.
int64_t nanoseconds_until_reading(int32_t hundredths) {
    return nanoseconds_until(terminal.start_of_day_ns, elapsed_ns(), hundredths);
}
