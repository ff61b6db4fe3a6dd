#include "numbers.h"

float to_single(int16_t value) { return static_cast<float>(value); }

namespace {

// A whole number of magnitude 1 to 32,767 (the marquee's every index) read
// off its pattern, in integer operations where soft float would take six
// calls: true and the number in *whole, or false for any other value.
bool small_whole_number(float value, int16_t* whole) {
    uint32_t bits;
    __builtin_memcpy(&bits, &value, sizeof bits);
    int exponent = int(bits >> 23 & 0xFF) - 127;  // the value is 1.f times 2^exponent
    if (exponent < 0 || exponent > 14) return false;
    uint32_t significand = (bits & 0x7FFFFF) | 0x800000;
    int shift = 23 - exponent;
    if (significand & ((uint32_t(1) << shift) - 1)) return false;  // a fraction
    int16_t magnitude = static_cast<int16_t>(significand >> shift);
    *whole = (bits >> 31) ? static_cast<int16_t>(-magnitude) : magnitude;
    return true;
}

}  // namespace

int16_t round_to_int16(float value) {
    int16_t whole_number;
    if (small_whole_number(value, &whole_number)) return whole_number;
    if (!(value == value)) return 0;  // NaN
    if (value >= 32767.0f) return 32767;
    if (value <= -32768.0f) return -32768;
    int32_t whole = static_cast<int32_t>(value);  // toward zero, exact here
    float fraction = value - static_cast<float>(whole);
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
