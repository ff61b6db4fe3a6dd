#include "day_clock.h"

DosTime time_at(int64_t start_ns, int64_t elapsed) {
    return dos_time_of(static_cast<int32_t>((start_ns + elapsed) / NANOSECONDS_PER_HUNDREDTH % HUNDREDTHS_PER_DAY));
}

int64_t nanoseconds_until(int64_t start_ns, int64_t elapsed, int32_t hundredths) {
    int64_t now = (start_ns + elapsed) / NANOSECONDS_PER_HUNDREDTH;  // hundredths since the first midnight
    int64_t target = now - now % HUNDREDTHS_PER_DAY + hundredths;
    // A target far ahead belongs to the day before: midnight has passed.
    if (target - now > HUNDREDTHS_PER_DAY / 2) target -= HUNDREDTHS_PER_DAY;
    return target * NANOSECONDS_PER_HUNDREDTH - start_ns - elapsed;
}
