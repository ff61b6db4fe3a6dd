/*
 * Counts in whole hundredths since the first midnight, wrapping to a day only for readings.
 */
#include "day_clock.h"

DosTime time_at(int64_t start_ns, int64_t elapsed) {
    return dos_time_of(static_cast<int32_t>((start_ns + elapsed) / NANOSECONDS_PER_HUNDREDTH % HUNDREDTHS_PER_DAY));
}

int64_t nanoseconds_until(int64_t start_ns, int64_t elapsed, int32_t hundredths) {
    int64_t now = (start_ns + elapsed) / NANOSECONDS_PER_HUNDREDTH;  // hundredths since the first midnight
    int64_t target = now + hundredths_until(static_cast<int32_t>(now % HUNDREDTHS_PER_DAY), hundredths);
    // Start and elapsed go in unrounded, so the part of the current hundredth already gone
    // shortens the wait.
    return target * NANOSECONDS_PER_HUNDREDTH - start_ns - elapsed;
}
