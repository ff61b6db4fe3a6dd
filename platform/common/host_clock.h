// The clock of a program on a host (the terminal program and the door on
// Unix, the door on Windows): the local time at start and the monotonic
// clock since, kept in the backend's own state. posix_clock.cpp and
// windows_clock.cpp read the system's.
#pragma once
#include <cstdint>
#include <ctime>

#include "day_clock.h"

struct HostClock {
    int64_t start_of_day_ns = 0;
    int64_t start_monotonic_ns = 0;
};

void start_clock(HostClock& clock);
DosTime read_clock(const HostClock& clock);
int64_t nanoseconds_until_reading(const HostClock& clock, int32_t hundredths);
// The monotonic clock, in nanoseconds.
int64_t monotonic_ns();
// Nanoseconds as a timespec, for ppoll and nanosleep.
inline timespec timespec_of(int64_t nanoseconds) {
    return timespec{static_cast<time_t>(nanoseconds / NANOSECONDS_PER_SECOND),
                    static_cast<long>(nanoseconds % NANOSECONDS_PER_SECOND)};
}
