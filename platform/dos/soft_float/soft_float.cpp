#include "soft_float.h"

namespace {

// A binary format: Bits is the unsigned type of its patterns.
template <class Bits, int EXPONENT_BITS, int FRACTION_BITS>
struct Format {
    static constexpr int TOTAL = EXPONENT_BITS + FRACTION_BITS + 1;
    static constexpr int MAX_EXPONENT = (1 << EXPONENT_BITS) - 1;
    static constexpr Bits SIGN = Bits(1) << (TOTAL - 1);
    static constexpr Bits HIDDEN = Bits(1) << FRACTION_BITS;
    static constexpr Bits FRACTION = HIDDEN - 1;
    static constexpr Bits QUIET = Bits(1) << (FRACTION_BITS - 1);
    static constexpr Bits INFINITY_BITS = Bits(MAX_EXPONENT) << FRACTION_BITS;

    // Inline even where the build asks for size: called out of line they
    // cost a double's every operation more than their own work.
    [[gnu::always_inline]] static int exponent(Bits x) { return int((x >> FRACTION_BITS) & Bits(MAX_EXPONENT)); }
    [[gnu::always_inline]] static bool is_nan(Bits x) { return (x & ~SIGN) > INFINITY_BITS; }

    // Toward zero; out of range (a NaN and the infinities included) gives
    // INT32_MIN, as the x87's conversion does.
    static int32_t to_int(Bits x) {
        int e = exponent(x) - (MAX_EXPONENT >> 1);
        if (e < 0) return 0;
        if (e >= 31) return INT32_MIN;
        Bits m = (x & FRACTION) | HIDDEN;
        uint32_t magnitude = uint32_t(e >= FRACTION_BITS ? m << (e - FRACTION_BITS) : m >> (FRACTION_BITS - e));
        return (x & SIGN) ? int32_t(0u - magnitude) : int32_t(magnitude);
    }

    // Packs a sign, an exponent (for a significand whose leading bit is
    // HIDDEN << 3) and a significand with three extra bits (guard, round,
    // sticky), rounding to nearest even. An exponent of 1 without the
    // leading bit is a subnormal.
    static Bits pack(Bits sign, int exponent, Bits significand) {
        if (exponent < 1) {  // below the normal range: shift into a subnormal
            int shift = 1 - exponent;
            significand = shift >= TOTAL ? Bits(significand != 0) : (significand >> shift) |
                                                                     Bits((significand & ((Bits(1) << shift) - 1)) != 0);
            exponent = 1;
        }
        unsigned extra = unsigned(significand & 7);
        significand >>= 3;
        if (extra > 4 || (extra == 4 && (significand & 1))) ++significand;
        if (significand == HIDDEN << 1) {
            significand >>= 1;
            ++exponent;
        }
        if (exponent >= MAX_EXPONENT) return sign | INFINITY_BITS;
        if (!(significand & HIDDEN)) exponent = 0;
        return sign | Bits(exponent) << FRACTION_BITS | (significand & FRACTION);
    }

    // The significand with its leading bit and three extra bits, and the
    // exponent that goes with it (1 for a subnormal).
    static Bits unpack(Bits x, int* exponent_out) {
        int e = exponent(x);
        Bits significand = x & FRACTION;
        if (e == 0) {
            e = 1;
        } else {
            significand |= HIDDEN;
        }
        *exponent_out = e;
        return significand << 3;
    }

    static Bits add(Bits a, Bits b) {
        if (is_nan(a)) return a | QUIET;
        if (is_nan(b)) return b | QUIET;
        if (exponent(a) == MAX_EXPONENT) {
            if (exponent(b) == MAX_EXPONENT && ((a ^ b) & SIGN)) return INFINITY_BITS | QUIET;  // inf - inf
            return a;
        }
        if (exponent(b) == MAX_EXPONENT) return b;
        if ((a & ~SIGN) < (b & ~SIGN)) {
            Bits t = a;
            a = b;
            b = t;
        }
        int ea, eb;
        Bits ma = unpack(a, &ea), mb = unpack(b, &eb);
        if (mb == 0) return ma == 0 ? (a & b) : a;  // x + 0; +0 + -0 is +0
        int shift = ea - eb;
        if (shift >= TOTAL) {
            mb = 1;
        } else if (shift > 0) {
            mb = (mb >> shift) | Bits((mb & ((Bits(1) << shift) - 1)) != 0);
        }
        Bits sign = a & SIGN;
        Bits m;
        if (((a ^ b) & SIGN) == 0) {
            m = ma + mb;
            if (m & (HIDDEN << 4)) {
                m = (m >> 1) | (m & 1);
                ++ea;
            }
        } else {
            m = ma - mb;
            if (m == 0) return 0;  // x - x is +0
            while (!(m & (HIDDEN << 3)) && ea > 1) {
                m <<= 1;
                --ea;
            }
        }
        return pack(sign, ea, m);
    }

    static int compare(Bits a, Bits b) {
        // Two non-negative numbers are in the order of their patterns.
        if (!((a | b) & SIGN)) {
            if (a > INFINITY_BITS || b > INFINITY_BITS) return 2;
            return a < b ? -1 : a != b;
        }
        if (is_nan(a) || is_nan(b)) return 2;
        if (((a | b) & ~SIGN) == 0) return 0;  // +0 and -0
        bool negative_a = (a & SIGN) != 0, negative_b = (b & SIGN) != 0;
        if (negative_a != negative_b) return negative_a ? -1 : 1;
        Bits ma = a & ~SIGN, mb = b & ~SIGN;
        if (ma == mb) return 0;
        return (ma < mb) != negative_a ? -1 : 1;
    }
};

using Single = Format<uint32_t, 8, 23>;
using Double = Format<uint64_t, 11, 52>;

}  // namespace

uint32_t single_of_int(int32_t value) {
    if (value == 0) return 0;
    uint32_t sign = value < 0 ? Single::SIGN : 0;
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    int exponent = 127 + 23;
    // Into the 27-bit form pack takes: leading bit at 26, keeping what
    // falls off as sticky.
    uint32_t m = magnitude;
    int top = 31 - __builtin_clz(m);
    if (top > 26) {
        int shift = top - 26;
        m = (m >> shift) | uint32_t((m & ((1u << shift) - 1)) != 0);
        exponent += shift;
    } else {
        m <<= 26 - top;
        exponent -= 26 - top;
    }
    return Single::pack(sign, exponent + 3, m);
}

int32_t int_of_single(uint32_t single) { return Single::to_int(single); }

int32_t int_of_double(uint64_t x) { return Double::to_int(x); }

uint32_t single_add(uint32_t a, uint32_t b) { return Single::add(a, b); }

uint32_t single_divide(uint32_t a, uint32_t b) {
    uint32_t sign = (a ^ b) & Single::SIGN;
    if (Single::is_nan(a)) return a | Single::QUIET;
    if (Single::is_nan(b)) return b | Single::QUIET;
    bool a_infinite = Single::exponent(a) == 255, b_infinite = Single::exponent(b) == 255;
    bool a_zero = (a & ~Single::SIGN) == 0, b_zero = (b & ~Single::SIGN) == 0;
    if ((a_infinite && b_infinite) || (a_zero && b_zero)) return Single::INFINITY_BITS | Single::QUIET;
    if (a_infinite || b_zero) return sign | Single::INFINITY_BITS;
    if (b_infinite || a_zero) return sign;
    int ea, eb;
    uint32_t ma = Single::unpack(a, &ea) >> 3, mb = Single::unpack(b, &eb) >> 3;
    while (!(ma & Single::HIDDEN)) {  // subnormals: bring the leading bit up
        ma <<= 1;
        --ea;
    }
    while (!(mb & Single::HIDDEN)) {
        mb <<= 1;
        --eb;
    }
    int exponent = ea - eb + 127;
    uint32_t remainder = ma;
    if (remainder < mb) {
        remainder <<= 1;
        --exponent;
    }
    // 26 quotient bits, the 24 of the significand, guard and round: the
    // first from one division, the other 25 as a long division seven bits
    // a step (a remainder below 2^24 shifted seven still fits 32 bits), a
    // handful of the processor's divisions in place of 26 rounds of shift
    // and subtract.
    static constexpr int STEPS[] = {7, 7, 7, 4};
    uint32_t quotient = remainder / mb, rest = remainder % mb;
    for (int step : STEPS) {
        rest <<= step;
        quotient = quotient << step | rest / mb;
        rest %= mb;
    }
    return Single::pack(sign, exponent, quotient << 1 | uint32_t(rest != 0));
}

uint64_t double_of_single(uint32_t single) {
    int e = Single::exponent(single);
    if (e != 0 && e != 255) {
        // A normal number, the common case, in 32-bit halves: the exponent
        // rebased and the fraction split across them.
        uint32_t high = (single & Single::SIGN) | uint32_t(e - 127 + 1023) << 20 | (single & Single::FRACTION) >> 3;
        return uint64_t(high) << 32 | uint32_t(single << 29);
    }
    uint64_t sign = uint64_t(single & Single::SIGN) << 32;
    uint64_t fraction = single & Single::FRACTION;
    if (e == 255) return sign | Double::INFINITY_BITS | fraction << 29 | (fraction != 0 ? Double::QUIET : 0);
    if (e == 0) {
        if (fraction == 0) return sign;
        e = 1;
        while (!(fraction & Single::HIDDEN)) {
            fraction <<= 1;
            --e;
        }
        fraction &= Single::FRACTION;
    }
    return sign | uint64_t(e - 127 + 1023) << 52 | fraction << 29;
}

uint64_t double_add(uint64_t a, uint64_t b) { return Double::add(a, b); }

int single_compare(uint32_t a, uint32_t b) { return Single::compare(a, b); }
int double_compare(uint64_t a, uint64_t b) {
    // Two non-negative finite numbers, the clock's every comparison, by
    // their patterns' halves: on a 16-bit machine a 64-bit test is several.
    uint32_t a_high = uint32_t(a >> 32), b_high = uint32_t(b >> 32);
    if (a_high < 0x7FF00000u && b_high < 0x7FF00000u) {
        if (a_high != b_high) return a_high < b_high ? -1 : 1;
        uint32_t a_low = uint32_t(a), b_low = uint32_t(b);
        return a_low < b_low ? -1 : a_low != b_low;
    }
    return Double::compare(a, b);
}
