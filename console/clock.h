// The time of day: seconds since local midnight, in steps of a hundredth.
#pragma once
#include <stdint.h>

#include "platform.h"

constexpr double SECONDS_PER_DAY = 86400.0;

// What the console has drawn is visible before the clock is read.
float time_of_day();
float seconds_since_midnight(DosTime time);
// The reading for whole hundredths since midnight: the single nearest.
float seconds_of_hundredths(int32_t hundredths);

// Lets time pass until the clock can read `seconds` (past 86,400: that
// many into the next day), or until a key or another event arrives; the
// caller reads the clock again. It may return at once. What the console
// has drawn is visible before it waits.
void idle_until(double seconds);

// The first count of hundredths since midnight whose reading is `seconds`
// or more: what the idle asks the platform for. For a time past 86,400 the
// count is a day or more, its reading the next day's plus 86,400 on a clock
// that starts again at midnight, or the count's own on one that runs on
// past 24:00 (runs_past_midnight: DOSBox's, seen reading 24:00 or later).
int32_t first_hundredth_reaching(double seconds, bool runs_past_midnight = false);
