#include "clock.h"

#include "console_state.h"

float seconds_of_hundredths(int32_t hundredths) {
    // Both operands are exact singles, so one correctly rounded division
    // gives the single nearest to the true quotient. The store rounds it to
    // single on an x87 too, which would otherwise keep extra precision.
    volatile float seconds = static_cast<float>(hundredths) / 100.0f;
    return seconds;
}

float seconds_since_midnight(DosTime time) {
    return seconds_of_hundredths(
        ((int32_t(time.hours) * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths);
}

float time_of_day() {
    show_changes();
    return seconds_since_midnight(platform_time_of_day());
}

void idle_until(double seconds) {
    show_changes();
    platform_idle(first_hundredth_reaching(seconds));
}
