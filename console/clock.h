// The time of day: seconds since local midnight, in steps of a hundredth.
#pragma once
#include <stdint.h>

#include "platform.h"

constexpr int32_t HUNDREDTHS_PER_DAY = 8640000;

float time_of_day();
float seconds_since_midnight(DosTime time);
// The reading DOS gives for whole hundredths since midnight (wrapped at
// the day's end).
DosTime dos_time_of(int32_t hundredths);
