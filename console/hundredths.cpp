#include "clock.h"
#include "numbers.h"

namespace {

// The reading for a count of hundredths since the first midnight; a count
// past a day reads as the next day's reading plus 86,400.
double reading_of(int32_t hundredths) {
    double day = 0.0;
    if (hundredths >= HUNDREDTHS_PER_DAY) {
        hundredths -= HUNDREDTHS_PER_DAY;
        day = SECONDS_PER_DAY;
    }
    return day + seconds_of_hundredths(hundredths);
}

// Doubling is exact, and the DOS program's soft float adds but does not
// multiply.
double twice(double x) { return x + x; }

}  // namespace

int32_t first_hundredth_reaching(double seconds) {
    // A time at or before midnight (or a NaN) gives 0, one past the last
    // reading of the second day gives two days.
    constexpr int32_t LAST = 2 * HUNDREDTHS_PER_DAY;
    if (compare_numbers(seconds, 0.0) != ABOVE) return 0;
    // A reading is its count over 100 as a single, within half a count of
    // the exact quotient, so the count the time gives is the one wanted or
    // next to it: an estimate and a step, a few operations in soft float
    // where a search of the day would take dozens.
    double times4 = twice(twice(seconds)), times32 = twice(twice(twice(times4)));
    double hundreds = twice(times32) + times32 + times4;  // 64 + 32 + 4 times
    int32_t count = compare_numbers(hundreds, double(LAST)) == BELOW ? static_cast<int32_t>(hundreds) : LAST - 1;
    while (compare_numbers(reading_of(count), seconds) == BELOW)
        if (++count == LAST) return LAST;
    while (count > 0 && compare_numbers(reading_of(count - 1), seconds) != BELOW) --count;
    return count;
}
