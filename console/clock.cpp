#include "clock.h"

#include "console_state.h"

namespace {

bool same_bits(double a, double b) {
    uint64_t bits_a, bits_b;
    __builtin_memcpy(&bits_a, &a, sizeof a);
    __builtin_memcpy(&bits_b, &b, sizeof b);
    return bits_a == bits_b;
}

}  // namespace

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
    // Every wake of one wait asks for the same end, so its target is
    // worked out once a wait rather than at every tick.
    if (!same_bits(seconds, console.idle_end)) {
        console.idle_end = seconds;
        console.idle_target = first_hundredth_reaching(seconds);
    }
    platform_idle(console.idle_target);
}
