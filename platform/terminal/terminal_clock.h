// The time of day for the terminal: the local time read once at start,
// advanced by the monotonic clock, so that a clock step while the program
// runs neither freezes nor races the animation.
#pragma once
#include <cstdint>

#include "../../console/clock.h"

constexpr int64_t NANOSECONDS_PER_HUNDREDTH = 10000000;

// The reading for a moment: nanoseconds since local midnight at start plus
// nanoseconds passed since, wrapped at midnight.
DosTime time_at(int64_t start_of_day_ns, int64_t elapsed_ns);

void start_clock();
// The next reading. A reader that keeps getting the same hundredth is made
// to rest until the next one, so a polling loop does not spin.
DosTime read_clock();
