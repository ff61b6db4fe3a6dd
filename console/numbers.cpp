#include "numbers.h"

float to_single(int16_t value) { return static_cast<float>(value); }

int16_t round_to_int16(float value) {
    if (!(value == value)) return 0;  // NaN
    if (value >= 32767.0f) return 32767;
    if (value <= -32768.0f) return -32768;
    int32_t whole = static_cast<int32_t>(value);  // toward zero, exact here
    float truncated = static_cast<float>(whole);
    if (truncated == value) return static_cast<int16_t>(whole);  // whole already: nothing to round
    float fraction = value - truncated;
    bool odd = (whole & 1) != 0;
    if (fraction > 0.5f || (fraction == 0.5f && odd)) ++whole;
    if (fraction < -0.5f || (fraction == -0.5f && odd)) --whole;
    return static_cast<int16_t>(whole);
}

Order compare_numbers(double x, double y) {
    if (x < y) return BELOW;
    if (x > y) return ABOVE;
    return EQUAL;
}
