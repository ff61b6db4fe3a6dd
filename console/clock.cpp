#include "clock.h"

#include "console_state.h"

namespace {

bool same_bits(double a, double b) {
    uint64_t bits_a, bits_b;
    __builtin_memcpy(&bits_a, &a, sizeof a);
    __builtin_memcpy(&bits_b, &b, sizeof b);
    return bits_a == bits_b;
}

bool same_reading(DosTime a, DosTime b) {
    uint32_t bits_a, bits_b;  // four bytes: one comparison
    static_assert(sizeof bits_a == sizeof a, "a reading is four bytes");
    __builtin_memcpy(&bits_a, &a, sizeof a);
    __builtin_memcpy(&bits_b, &b, sizeof b);
    return bits_a == bits_b;
}

// The single nearest to count / 100 for a count of 1 to 2^24 - 1, from
// integer operations alone: on a PC without a coprocessor a tenth of a
// division in software. The quotient is taken to 27 bits (24 of the
// significand, guard, round and a sticky bit) by a long division 24 bits a
// step, then rounded to nearest even.
float nearest_single_of_hundredths(uint32_t count) {
    int top = 31 - __builtin_clz(count);
    int shift = 33 - top;  // count << shift over 100 has 27 or 28 bits
    uint32_t quotient = count / 100, remainder = count % 100;
    for (int left = shift; left > 0;) {
        int step = left < 24 ? left : 24;  // a remainder below 100 shifted 24 fits
        remainder <<= step;
        quotient = quotient << step | remainder / 100;
        remainder %= 100;
        left -= step;
    }
    if (quotient >> 27) {  // 28 bits: one fewer will do
        remainder |= quotient & 1;
        quotient >>= 1;
        --shift;
    }
    quotient |= uint32_t(remainder != 0);
    uint32_t exponent = uint32_t(127 + 26 - shift), significand = quotient >> 3, extra = quotient & 7;
    if (extra > 4 || (extra == 4 && (significand & 1))) ++significand;
    if (significand >> 24) {
        significand >>= 1;
        ++exponent;
    }
    uint32_t bits = exponent << 23 | (significand & 0x7FFFFF);
    float single;
    __builtin_memcpy(&single, &bits, sizeof single);
    return single;
}

}  // namespace

float seconds_of_hundredths(int32_t hundredths) {
    if (hundredths == 0) return 0.0f;
    if (hundredths > 0 && hundredths < (int32_t(1) << 24)) return nearest_single_of_hundredths(uint32_t(hundredths));
    // Both operands are exact singles, so one correctly rounded division
    // gives the single nearest to the true quotient. The store rounds it to
    // single on an x87 too, which would otherwise keep extra precision.
    volatile float seconds = static_cast<float>(hundredths) / 100.0f;
    return seconds;
}

float seconds_since_midnight(DosTime time) {
    return seconds_of_hundredths(hundredths_of_day(time));
}

float time_of_day() {
    show_changes();
    // The clock moves at the timer's ticks and the pacing reads it several
    // times between two: the last reading's seconds serve again.
    DosTime reading = platform_time_of_day();
    if (!same_reading(reading, console.last_reading)) {
        console.last_reading = reading;
        console.last_seconds = seconds_since_midnight(reading);
    }
    return console.last_seconds;
}

void idle_until(double seconds) {
    show_changes();
    // Every wake of one wait asks for the same end, so its target is
    // worked out once a wait rather than at every tick.
    // A clock seen reading 24:00 or later runs on past midnight: the target
    // is worked out in the readings it gives.
    bool runs_past_midnight = console.last_reading.hours >= 24;
    if (!same_bits(seconds, console.idle_end) || runs_past_midnight != console.idle_past_midnight) {
        console.idle_end = seconds;
        console.idle_past_midnight = runs_past_midnight;
        console.idle_target = first_hundredth_reaching(seconds, runs_past_midnight);
    }
    platform_idle(console.idle_target);
}
