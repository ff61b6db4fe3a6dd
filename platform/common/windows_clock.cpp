// The clock over Windows': the local time at start and the performance
// counter since.
#include <windows.h>

#include "host_clock.h"

int64_t monotonic_ns() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return nanoseconds_of_ticks(now.QuadPart, frequency.QuadPart);
}

void start_clock(HostClock& clock) {
    SYSTEMTIME local;
    GetLocalTime(&local);
    clock.start_monotonic_ns = monotonic_ns();
    clock.start_of_day_ns = nanoseconds_of_day(local.wHour, local.wMinute, local.wSecond,
                                               int64_t(local.wMilliseconds) * NANOSECONDS_PER_MILLISECOND);
}
