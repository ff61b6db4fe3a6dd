// The clock of the running program, in the terminal state: the local time
// at start and the monotonic clock since.
#pragma once
#include <cstdint>

#include "../common/day_clock.h"

void start_clock();
DosTime read_clock();
int64_t nanoseconds_until_reading(int32_t hundredths);
