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

}  // namespace

int32_t first_hundredth_reaching(double seconds) {
    // Readings never fall as the count grows: halve the range that holds
    // the first count to reach `seconds` until it is one count wide. A time
    // at or before midnight (or a NaN) gives 0, one two days ahead or more
    // gives two days.
    int32_t below = -1, reaching = 2 * HUNDREDTHS_PER_DAY;
    while (reaching - below > 1) {
        int32_t middle = below + (reaching - below) / 2;
        if (compare_numbers(reading_of(middle), seconds) != BELOW) {
            reaching = middle;
        } else {
            below = middle;
        }
    }
    return reaching;
}
