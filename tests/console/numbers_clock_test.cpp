#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "../../advert/advert.h"
#include "../../advert/texts.h"
#include "../../console/byte_string.h"
#include "../../console/clock.h"
#include "../../console/numbers.h"
#include "../../platform/sim/sim_platform.h"

namespace {

uint32_t bits_of(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(Numbers, ToSingleIsExactForEverySixteenBitValue) {
    for (int value = -32768; value <= 32767; ++value)
        ASSERT_EQ(double(to_single(int16_t(value))), double(value));
}

TEST(Numbers, RoundToInt16TakesHalvesToEven) {
    struct { float value; int16_t result; } cases[] = {
        {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0}, {1.5f, 2}, {-0.5f, 0},
        {2.4999998f, 2}, {2.5000002f, 3}, {-2.5000002f, -3}, {315.0f, 315}, {1.0f, 1},
        {32767.0f, 32767}, {-32768.0f, -32768}, {1e9f, 32767}, {-1e9f, -32768}};
    for (const auto& c : cases) EXPECT_EQ(round_to_int16(c.value), c.result) << c.value;
}

// Every quarter from beyond -32,768 to beyond 32,767, every whole number
// among them, and the singles next to the whole ones, against the host's
// rounding to nearest even, clamped to 16 bits.
TEST(Numbers, RoundToInt16IsTheNearestEvenClamped) {
    auto reference = [](float v) {
        float r = std::nearbyint(v);  // the default mode: to nearest, ties to even
        return int16_t(r > 32767.0f ? 32767 : r < -32768.0f ? -32768 : r);
    };
    for (int quarter = -4 * 33000; quarter <= 4 * 33000; ++quarter) {
        float v = float(quarter) / 4.0f;
        for (float w : {v, std::nextafter(v, -1e9f), std::nextafter(v, 1e9f)})
            ASSERT_EQ(round_to_int16(w), reference(w)) << w;
    }
    EXPECT_EQ(round_to_int16(__builtin_nanf("")), 0);
    EXPECT_EQ(round_to_int16(-0.0f), 0);
}

TEST(Numbers, CompareNumbersIsExact) {
    EXPECT_EQ(compare_numbers(1.0, 2.0), BELOW);
    EXPECT_EQ(compare_numbers(2.0, 1.0), ABOVE);
    EXPECT_EQ(compare_numbers(315.0, 315.0), EQUAL);
    // A single below 2.1 stays below the unrounded sum 2.0 + 0.1.
    double sum = double(2.0f) + double(FRAME_PERIOD);
    EXPECT_EQ(compare_numbers(2.1f, sum), BELOW);
    EXPECT_EQ(compare_numbers(2.15f, sum), ABOVE);
    EXPECT_EQ(compare_numbers(double(FRAME_PERIOD), 0.0 + double(FRAME_PERIOD)), EQUAL);
}

TEST(Numbers, FramePeriodIsTheSingleNearestATenth) {
    EXPECT_EQ(bits_of(FRAME_PERIOD), 0x3DCCCCCDu);
}

// The single nearest to n / 100, found without dividing: the candidates
// around n / 100 compared by their exact distance, ties to an even mantissa.
float nearest_single(long n) {
    float guess = float(double(n) / 100.0);
    float best = guess;
    long double best_distance = -1;
    for (float candidate : {std::nextafter(guess, -1.0f), guess, std::nextafter(guess, 1e9f)}) {
        long double distance = std::fabs((long double)candidate * 100 - (long double)n);
        bool even = (bits_of(candidate) & 1) == 0;
        if (best_distance < 0 || distance < best_distance || (distance == best_distance && even)) {
            best = candidate;
            best_distance = distance;
        }
    }
    return best;
}

TEST(Clock, EveryHundredthOfTheDayReadsAsTheNearestSingle) {
    for (long n = 0; n < 8640000; ++n) {
        float reading = seconds_since_midnight(dos_time_of(int32_t(n)));
        ASSERT_EQ(bits_of(reading), bits_of(nearest_single(n))) << n;
    }
}

TEST(Clock, EachReadingGivesItsOwnSecondsWhenReadingsRepeat) {
    // Readings that repeat, change and come back, one an hour on (the same
    // minutes, seconds and hundredths), and midnight's, which is
    // also what the console holds at start.
    const std::vector<long> readings = {0, 4242, 4242, 4243, 4242, 364242, 0, 0, 8639999, 8639999, 1};
    std::vector<float> seconds;
    sim::run([&] { for (size_t i = 0; i < readings.size(); ++i) seconds.push_back(time_of_day()); },
             [&](sim::Machine& m) {
                 m.hundredths_per_reading = 0;
                 m.on_reading = [&m, &readings](long n) { m.clock_hundredths = readings[size_t(n)]; };
             });
    ASSERT_EQ(seconds.size(), readings.size());
    for (size_t i = 0; i < readings.size(); ++i)
        EXPECT_EQ(bits_of(seconds[i]), bits_of(seconds_of_hundredths(int32_t(readings[i])))) << i;
}

TEST(Clock, KnownReadings) {
    EXPECT_EQ(seconds_since_midnight(DosTime{0, 0, 0, 0}), 0.0f);
    EXPECT_EQ(double(seconds_since_midnight(DosTime{23, 59, 59, 99})), 86399.9921875);
    EXPECT_EQ(double(seconds_since_midnight(DosTime{9, 6, 8, 1})), 32768.01171875);
    EXPECT_LT(seconds_since_midnight(DosTime{0, 0, 0, 1}), seconds_since_midnight(DosTime{23, 59, 59, 99}));
}

}  // namespace

namespace {

// The reading a count gives as wait_frame sees it: a count past the day's
// end is the next day's reading plus a day.
double reading_as_waited(long hundredths) {
    if (hundredths >= HUNDREDTHS_PER_DAY) return 86400.0 + seconds_of_hundredths(int32_t(hundredths - HUNDREDTHS_PER_DAY));
    return seconds_of_hundredths(int32_t(hundredths));
}

TEST(Clock, FirstHundredthReachingIsTheFirstCountWhoseReadingGetsThere) {
    struct { double seconds; long hundredths; } cases[] = {
        {0.0, 0}, {-1.0, 0}, {double(FRAME_PERIOD), 10},
        {double(2.0f) + double(FRAME_PERIOD), 211},  // 2.1 as a single is below 2.0 + 0.1
        {2.1, 211},  // the single nearest 2.1 is below it
        {double(2.0999999f), 210}, {86399.99, 8639999},
        {double(86399.95f) + double(FRAME_PERIOD), 8640006},  // 86,399.953125 as a single
        {__builtin_nan(""), 0}, {172799.995, 2 * HUNDREDTHS_PER_DAY}, {1e300, 2 * HUNDREDTHS_PER_DAY},
        {0.001, 1}, {4.9e-324, 1}, {0.0039, 1}, {0.01, 2}, {double(0.01f), 1},  // tiny times, a subnormal
        {86400.0 + double(44671.99f), 13107199}, {131072.0, 13107200}, {200000.0, 2 * HUNDREDTHS_PER_DAY},  // about 2^17, past
        {__builtin_inf(), 2 * HUNDREDTHS_PER_DAY}};
    for (const auto& c : cases) EXPECT_EQ(first_hundredth_reaching(c.seconds), c.hundredths) << c.seconds;
}

TEST(Clock, EveryFrameEndIsReachedFirstWhereTheReadingsSay) {
    // Frame ends from every reading of the day (every 7th, to stay quick),
    // the last ones before midnight, and every 97th of the next day.
    for (long start = 0; start < 2 * HUNDREDTHS_PER_DAY - 20;
         start += start < HUNDREDTHS_PER_DAY - 40 ? 7 : start < HUNDREDTHS_PER_DAY + 20 ? 1 : 97) {
        double end = reading_as_waited(start) + double(FRAME_PERIOD);
        long first = first_hundredth_reaching(end);
        ASSERT_GE(reading_as_waited(first), end) << start;
        ASSERT_LT(reading_as_waited(first - 1), end) << start;
    }
}

}  // namespace

namespace {

// DOSBox's clock runs on past 24:00 (24:00, 25:00...): a reading is then
// the count's own single, coarser than the next day's reading plus a day,
// and each wait's target must be the first count whose reading, as that
// clock gives it, gets to the frame's end, at any hour.
TEST(Clock, PastTwentyFourHundredEachFrameEndIsReachedFirstWhereThatClocksReadingsSay) {
    for (long hour : {24L, 30L, 40L}) {
        for (long start = hour * 360000; start < (hour + 1) * 360000; start += 97) {
            double end = double(nearest_single(start)) + double(FRAME_PERIOD);
            long first = first_hundredth_reaching(end, true);
            ASSERT_GE(double(nearest_single(first)), end) << hour << ":00, count " << start;
            ASSERT_LT(double(nearest_single(first - 1)), end) << hour << ":00, count " << start;
        }
    }
}

// The idle on such a clock, from readings at 24:00, 30:00 and 40:00 and on:
// the count it asks the platform for is the first whose reading, as that
// clock gives it, gets to a frame's end, not one before it (the wait would
// wake for nothing) nor after it (a frame late).
TEST(Clock, PastTwentyFourHundredTheIdleAsksForTheFirstReadingThatGetsThere) {
    for (long hour : {24L, 30L, 40L}) {
        for (long start = hour * 360000; start < hour * 360000 + 6000; start += 7) {
            double end = 0;
            sim::run([&] {
                end = double(time_of_day()) + double(FRAME_PERIOD);
                idle_until(end);
            },
                     [&](sim::Machine& m) {
                         m.clock_hundredths = start;
                         m.clock_runs_past_midnight = true;
                         m.hundredths_per_reading = 0;
                     });
            ASSERT_EQ(sim::machine.idles.size(), 1u);
            long asked = sim::machine.idles[0];
            ASSERT_GE(double(nearest_single(asked)), end) << hour << ":00, count " << start << ": too early";
            ASSERT_LT(double(nearest_single(asked - 1)), end) << hour << ":00, count " << start << ": too late";
        }
    }
}

}  // namespace
