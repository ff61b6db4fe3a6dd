// The numbers the sequence counts with: singles for counters and clock
// readings, 16-bit integers for lengths, positions and counts.
#pragma once
#include <stdint.h>

enum Order { BELOW = -1, EQUAL = 0, ABOVE = 1 };

float to_single(int16_t value);
int16_t round_to_int16(float value);
// Exact: a sum of two singles passed as doubles is not rounded back.
Order compare_numbers(double x, double y);
