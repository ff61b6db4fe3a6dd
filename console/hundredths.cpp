#include "clock.h"

namespace {

uint64_t bits_of(double value) {
    uint64_t bits;
    __builtin_memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The reading for a count of hundredths since the first midnight. A count
// past a day reads as the next day's reading plus 86,400 where the clock
// starts again at midnight, as DOS's does; where it runs on past 24:00
// (DOSBox's), as the reading of the count itself.
double reading_of(int32_t hundredths, bool runs_past_midnight) {
    if (hundredths < HUNDREDTHS_PER_DAY || runs_past_midnight) return seconds_of_hundredths(hundredths);
    return SECONDS_PER_DAY + seconds_of_hundredths(hundredths - HUNDREDTHS_PER_DAY);
}

// The whole hundredths in a positive `seconds` below two days, truncated,
// or `limit` for more: its significand times 100, shifted by its exponent.
// Integer operations only, where soft float would take hundreds of
// instructions for each product and sum.
int32_t whole_hundredths(double seconds, int32_t limit) {
    uint64_t bits = bits_of(seconds);
    int exponent = int(bits >> 52 & 0x7FF) - 1075;  // the value is significand * 2^exponent
    if (exponent > -35) return limit;                // 2^18 seconds and more
    if (exponent < -60) return 0;                    // below 1/256 of a second
    uint64_t significand = (bits & ((uint64_t(1) << 52) - 1)) | uint64_t(1) << 52;
    uint64_t hundreds = (significand << 6) + (significand << 5) + (significand << 2);  // below 2^60
    int64_t count = int64_t(hundreds >> -exponent);
    return count < limit ? int32_t(count) : limit;
}

// Whether the reading for a count comes before `seconds`, a positive time
// or infinity. Within the first day both are non-negative doubles, whose
// order is their patterns' order: one integer comparison.
bool reading_before(int32_t count, double seconds, bool runs_past_midnight) {
    if (count >= HUNDREDTHS_PER_DAY) return reading_of(count, runs_past_midnight) < seconds;
    return bits_of(seconds_of_hundredths(count)) < bits_of(seconds);
}

}  // namespace

int32_t first_hundredth_reaching(double seconds, bool runs_past_midnight) {
    // A time at or before midnight (or a NaN) gives 0, one past the last
    // reading of the second day gives two days.
    constexpr int32_t LAST = 2 * HUNDREDTHS_PER_DAY;
    if (!(seconds > 0.0)) return 0;
    // A reading is its count over 100 as a single, within half a count of
    // the exact quotient, so the count the time gives is the one wanted or
    // next to it: an estimate and a step, where a search of the day would
    // take dozens of soft-float divisions.
    int32_t count = whole_hundredths(seconds, LAST - 1);
    // Stepping up ends at the first count that gets there, the one below
    // having been read short; otherwise step down while the count below
    // gets there too.
    if (reading_before(count, seconds, runs_past_midnight)) {
        do
            if (++count == LAST) return LAST;
        while (reading_before(count, seconds, runs_past_midnight));
        return count;
    }
    while (count > 0 && !reading_before(count - 1, seconds, runs_past_midnight)) --count;
    return count;
}
