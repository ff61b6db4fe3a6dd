// The readings of a host's clock, over the system's monotonic clock
// (posix_clock.cpp, windows_clock.cpp).
#include "host_clock.h"

DosTime read_clock(const HostClock& clock) {
    return time_at(clock.start_of_day_ns, monotonic_ns() - clock.start_monotonic_ns);
}

int64_t nanoseconds_until_reading(const HostClock& clock, int32_t hundredths) {
    return nanoseconds_until(clock.start_of_day_ns, monotonic_ns() - clock.start_monotonic_ns, hundredths);
}
