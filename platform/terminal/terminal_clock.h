// The time of day for the terminal: the local time read once at start,
// advanced by the monotonic clock, so that a clock step while the program
// runs neither freezes nor races the animation.
#pragma once
#include <cstdint>

#include "../../console/platform.h"

constexpr int64_t NANOSECONDS_PER_HUNDREDTH = 10000000;

// The reading for a moment: nanoseconds since local midnight at start plus
// nanoseconds passed since, wrapped at midnight.
DosTime time_at(int64_t start_of_day_ns, int64_t elapsed_ns);

// Nanoseconds from elapsed_ns until the reading reaches `hundredths` since
// midnight (past a day: into the next day); 0 or less when it has. The
// target belongs to the day of a recent reading, today's or, just after
// midnight, yesterday's.
int64_t nanoseconds_until(int64_t start_of_day_ns, int64_t elapsed_ns, int32_t hundredths);

// The clock of the running program, in the terminal state.
void start_clock();
DosTime read_clock();
int64_t nanoseconds_until_reading(int32_t hundredths);
