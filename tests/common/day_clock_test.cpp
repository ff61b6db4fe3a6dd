// The terminal's clock: readings from the monotonic clock, and the sleep
// the idle takes until a reading reaches a frame's end.
#include <gtest/gtest.h>

#include <random>

#include "../../advert/texts.h"
#include "../../console/clock.h"
#include "../../platform/common/day_clock.h"

namespace {

constexpr int64_t NS_PER_DAY = int64_t(HUNDREDTHS_PER_DAY) * NANOSECONDS_PER_HUNDREDTH;

double reading(int64_t start, int64_t elapsed) { return seconds_since_midnight(time_at(start, elapsed)); }

// wait_frame's view: readings below the starting one are the next day's.
double waited_reading(int64_t start, int64_t elapsed, double frame_start) {
    double r = reading(start, elapsed);
    return r < frame_start ? r + 86400.0 : r;
}

TEST(TerminalClock, TheIdleWakesAtTheFirstInstantTheReadingReachesTheFrameEnd) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> start_of_day(0, NS_PER_DAY - 1), offset(0, 5 * NANOSECONDS_PER_HUNDREDTH);
    for (int i = 0; i < 20000; ++i) {
        // Start within a second of midnight one time in four.
        int64_t start = i % 4 == 0 ? NS_PER_DAY - 1000000000 + start_of_day(random) % 1000000000 : start_of_day(random);
        int64_t elapsed = int64_t(random() % 2000000000);
        double frame_start = reading(start, elapsed);
        double end = double(frame_start) + double(FRAME_PERIOD);
        int64_t later = elapsed + offset(random);  // the idle is asked a little after the reading
        int64_t wait = nanoseconds_until(start, later, first_hundredth_reaching(end));
        if (wait <= 0) {
            ASSERT_GE(waited_reading(start, later, frame_start), end) << "reached already";
            continue;
        }
        ASSERT_GE(waited_reading(start, later + wait, frame_start), end) << i;
        ASSERT_LT(waited_reading(start, later + wait - 1, frame_start), end) << i << ": never later than needed";
    }
}

// What every idle, DOS's included, takes as the hundredths still to wait.
TEST(DayClock, HundredthsUntilATargetOfTodayOrYesterday) {
    constexpr int32_t DAY = HUNDREDTHS_PER_DAY;
    struct { int32_t now, until, ahead; } cases[] = {
        {100, 110, 10}, {110, 110, 0}, {115, 110, -5},
        {DAY - 2, DAY + 8, 10},  // a frame's end past midnight, read before it
        {3, DAY + 8, 5},         // and after: yesterday's target
        {10, DAY + 8, -2},
        {5, 0, -5},              // a time at midnight or before gives 0
        {0, DAY / 2, DAY / 2},   // half a day ahead is still today's
        {0, DAY / 2 + 1, DAY / 2 + 1 - DAY}};
    for (const auto& c : cases) EXPECT_EQ(hundredths_until(c.now, c.until), c.ahead) << c.now << " to " << c.until;
}

TEST(TerminalClock, ReadingsWrapAtMidnight) {
    DosTime before = time_at(NS_PER_DAY - NANOSECONDS_PER_HUNDREDTH, 0);
    DosTime after = time_at(NS_PER_DAY - NANOSECONDS_PER_HUNDREDTH, NANOSECONDS_PER_HUNDREDTH);
    EXPECT_EQ(before.hours, 23);
    EXPECT_EQ(before.hundredths, 99);
    EXPECT_EQ(after.hours, 0);
    EXPECT_EQ(after.hundredths, 0);
}

}  // namespace
