// The time of day: seconds since local midnight, in steps of a hundredth.
#pragma once
#include <stdint.h>

#include "platform.h"

constexpr int32_t HUNDREDTHS_PER_DAY = 8640000;
constexpr double SECONDS_PER_DAY = 86400.0;

float time_of_day();
float seconds_since_midnight(DosTime time);
// The reading for whole hundredths since midnight: the single nearest.
float seconds_of_hundredths(int32_t hundredths);

// Lets time pass until the clock can read `seconds` (past 86,400: that
// many into the next day), or until a key or another event arrives; the
// caller reads the clock again. It may return at once.
void idle_until(double seconds);

// For backends that count hundredths. The reading DOS gives for whole
// hundredths since midnight (wrapped at the day's end), and the first count
// whose reading is `seconds` or more (a day or more for a time past 86,400,
// whose readings are taken as the next day's plus 86,400).
DosTime dos_time_of(int32_t hundredths);
int32_t first_hundredth_reaching(double seconds);
