// The DOS build's floating point in integer code, against the host's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "../../platform/dos/soft_float/soft_float.h"

namespace {

// The same bits seen as another type of the same size.
template <class To, class From>
To as(From x) {
    // Copying the bytes keeps the pattern exactly and is defined behaviour, where reading through
    // a cast pointer would not be. It needs both types to be the same size.
    static_assert(sizeof(To) == sizeof(From), "same size");
    To to;
    std::memcpy(&to, &x, sizeof to);
    return to;
}

// The argument's type picks the format: bits(100.0f) gives 32 bits and bits(100.0) gives 64, so
// the f on a literal matters in the tests.
uint32_t bits(float x) { return as<uint32_t>(x); }
uint64_t bits(double x) { return as<uint64_t>(x); }
float single(uint32_t b) { return as<float>(b); }
double double_of(uint64_t b) { return as<double>(b); }

// Equal bit patterns, or both NaN (whose payloads are the hardware's own).
::testing::AssertionResult same_single(float expected, uint32_t got) {
    // Comparing bits rather than values tells -0 from +0, which == would call equal.
    if (bits(expected) == got || (std::isnan(expected) && std::isnan(single(got)))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << expected << " != " << single(got);
}

::testing::AssertionResult same_double(double expected, uint64_t got) {
    if (bits(expected) == got || (std::isnan(expected) && std::isnan(double_of(got)))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << expected << " != " << double_of(got);
}

// The result 2 means unordered, when either side is NaN. The soft comparisons must return these
// same four numbers, with +0 and -0 giving 0.
int order(double a, double b) { return std::isnan(a) || std::isnan(b) ? 2 : a < b ? -1 : a > b ? 1 : 0; }

// Random patterns with the edges of the formats over-represented: zeros,
// subnormals, infinities, NaNs, and exponents close to each other.
struct Patterns {
    // The seed is fixed, so a failing operand pair comes up again on the next run.
    std::mt19937_64 random{20261222};
    uint32_t single_bits() {
        uint32_t x = uint32_t(random());
        switch (random() % 8) {
            case 0: return x & 0x807FFFFFu;                    // zero or subnormal
            // One time in four the fraction is cleared, which gives an infinity; otherwise it is
            // nearly always a NaN.
            case 1: return (x & 0x80000000u) | 0x7F800000u | (random() % 4 == 0 ? 0 : x & 0x7FFFFF);
            // The exponent field runs from 120 to 135 around the bias of 127, so sizes go from
            // 1/128 to just under 512. Operands this close overlap when added and can cancel,
            // which wholly random exponents seldom do.
            case 2: return (x & 0x807FFFFFu) | (uint32_t(120 + random() % 16) << 23);  // near one
            default: return x;
        }
    }
    uint64_t double_bits() {
        uint64_t x = random();
        switch (random() % 8) {
            case 0: return x & 0x800FFFFFFFFFFFFFull;
            case 1: return (x & 0x8000000000000000ull) | 0x7FF0000000000000ull | (random() % 4 == 0 ? 0 : x & 0xFFFFFFFFFFFFFull);
            // With a bias of 1023, fields 1015 to 1034 give sizes from 1/256 to just under 4096.
            case 2: return (x & 0x800FFFFFFFFFFFFFull) | (uint64_t(1015 + random() % 20) << 52);
            default: return x;
        }
    }
};

TEST(SoftFloat, EveryReadingOfTheDayIsTheHostsQuotient) {
    const uint32_t hundred = bits(100.0f);
    // A day has 24 * 60 * 60 * 100 = 8,640,000 hundredths, and each is tried. They are all below
    // 2^24, so the conversion to float is exact and only the division rounds.
    for (int32_t h = 0; h < 8640000; ++h) {
        // Storing through a volatile float rounds the host's result to single precision, dropping
        // any extra bits kept in a register.
        volatile float host = float(h) / 100.0f;
        uint32_t soft = single_divide(single_of_int(h), hundred);
        if (soft != bits(host)) {
            ASSERT_EQ(soft, bits(host)) << h;
        }
    }
}

TEST(SoftFloat, ArithmeticOnRandomOperands) {
    Patterns p;
    for (int i = 0; i < 2000000; ++i) {
        uint32_t a = p.single_bits(), b = p.single_bits();
        volatile float sum = single(a) + single(b), quotient = single(a) / single(b);
        ASSERT_TRUE(same_single(sum, single_add(a, b))) << std::hex << a << " + " << b;
        ASSERT_TRUE(same_single(quotient, single_divide(a, b))) << std::hex << a << " / " << b;
        ASSERT_EQ(single_compare(a, b), order(single(a), single(b))) << std::hex << a << " ? " << b;
        ASSERT_TRUE(same_double(double(single(a)), double_of_single(a))) << std::hex << a;
        uint64_t x = p.double_bits(), y = p.double_bits();
        volatile double dsum = double_of(x) + double_of(y);
        ASSERT_TRUE(same_double(dsum, double_add(x, y))) << std::hex << x << " + " << y;
        ASSERT_EQ(double_compare(x, y), order(double_of(x), double_of(y))) << std::hex << x << " ? " << y;
    }
}

TEST(SoftFloat, ConversionsBetweenIntegersAndSingles) {
    std::mt19937 random(5);
    for (int i = 0; i < 1000000; ++i) {
        // The shift by 0 to 31 spreads the numbers over small and large sizes while keeping the
        // sign.
        int32_t n = int32_t(random()) >> (random() % 32);
        volatile float host = float(n);
        ASSERT_EQ(single_of_int(n), bits(host)) << n;
        float x = single(uint32_t(random()));
        // Converting a NaN or an out-of-range value to int32_t is undefined in C++, so the host
        // has no answer to compare with.
        if (std::isnan(x) || std::fabs(x) >= 2147483648.0f) continue;
        ASSERT_EQ(int_of_single(bits(x)), int32_t(x)) << x;
    }
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold; it is a tie and rounds to
    // the even 16777216.
    for (int32_t n : {0, 1, -1, 16777217, -16777217, 2147483647, int32_t(-2147483647 - 1)})
        EXPECT_EQ(single_of_int(n), bits(float(n))) << n;
    EXPECT_EQ(int_of_single(bits(2147483648.0f)), std::numeric_limits<int32_t>::min()) << "out of range";
}

TEST(SoftFloat, DoublesToIntegersTowardZero) {
    std::mt19937_64 random(7);
    // Odd passes take raw 64-bit patterns; even ones take whole hundredths, such as -12345
    // becoming -123.45, which must convert to -123.
    for (int i = 0; i < 1000000; ++i) {
        // Patterns of every size, and values near the integers the clock uses.
        double x = i % 2 ? double_of(random()) : double(int32_t(random()) >> (random() % 32)) / 100.0;
        if (std::isnan(x) || std::fabs(x) >= 2147483648.0) continue;
        ASSERT_EQ(int_of_double(bits(x)), int32_t(x)) << x;
    }
    for (double x : {2147483648.0, -2147483649.0, HUGE_VAL, -HUGE_VAL, std::nan("")})
        EXPECT_EQ(int_of_double(bits(x)), std::numeric_limits<int32_t>::min()) << x;
    // This value is in range, and its true result is the same number that stands for out of range.
    EXPECT_EQ(int_of_double(bits(-2147483648.0)), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(int_of_double(bits(-0.5)), 0);
}

// The sums and comparisons the pacing makes, at the edges of the day.
TEST(SoftFloat, FrameEndsAndTheirComparisons) {
    // The float 0.1f is widened, not replaced by the double 0.1, which is a slightly different
    // number. The host's sum below does the same.
    const uint64_t period = double_of_single(bits(0.1f));
    // 3276800 and 6553600 hundredths are 32768 and 65536 seconds, powers of two where the step
    // between neighbouring floats doubles.
    for (int32_t h : {0, 1, 209, 210, 3276800, 6553600, 8639989, 8639999}) {
        uint32_t start = single_divide(single_of_int(h), bits(100.0f));
        double host_end = double(single(start)) + double(0.1f);
        uint64_t end = double_add(double_of_single(start), period);
        ASSERT_TRUE(same_double(host_end, end)) << h;
        // Twenty readings cover 0.2 seconds, twice the period, so the comparisons pass from before
        // the frame's end to after it.
        for (int32_t later = h; later < h + 20; ++later) {
            uint32_t reading = single_divide(single_of_int(later), bits(100.0f));
            EXPECT_EQ(double_compare(double_of_single(reading), end), order(double(single(reading)), host_end));
        }
    }
}

}  // namespace
