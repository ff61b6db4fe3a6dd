#include "input.h"

float seconds_since_midnight(DosTime time) {
    int32_t hundredths =
        ((int32_t(time.hours) * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
    // Both operands are exact singles, so one correctly rounded division
    // gives the single nearest to the true quotient.
    return static_cast<float>(hundredths) / 100.0f;
}

float time_of_day() { return seconds_since_midnight(platform_time_of_day()); }
