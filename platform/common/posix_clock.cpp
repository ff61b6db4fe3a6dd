// The clock over the system's: the local time at start and the monotonic
// clock since.
#include "host_clock.h"

#include <ctime>

// Counts from an unspecified point, so only the difference of two readings means anything.
int64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * NANOSECONDS_PER_SECOND + now.tv_nsec;
}

void start_clock(HostClock& clock) {
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    // Taken right after the wall clock, so that both stand for one moment: a gap between them
    // would leave later readings behind by as much.
    clock.start_monotonic_ns = monotonic_ns();
    std::tm local{};
    time_t seconds = wall.tv_sec;
    localtime_r(&seconds, &local);
    // The broken-down time stops at whole seconds; the fraction comes from wall.
    clock.start_of_day_ns = nanoseconds_of_day(local.tm_hour, local.tm_min, local.tm_sec, wall.tv_nsec);
}
