/*
 * Keeps a time of day that starts from the local time and advances by the monotonic clock.
 * start_clock must run first: it sets the two starting points that the later readings add up.
 */
#include "terminal_clock.h"

#include <ctime>

namespace {

int64_t start_of_day_ns;
int64_t start_monotonic_ns;

int64_t monotonic_ns() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t elapsed_ns() { return monotonic_ns() - start_monotonic_ns; }

}  // namespace

DosTime time_at(int64_t start_ns, int64_t elapsed) {
    // The remainder is taken in 64 bits, before the cast, so a long run cannot overflow the 32-bit
    // value.
    return dos_time_of(static_cast<int32_t>((start_ns + elapsed) / NANOSECONDS_PER_HUNDREDTH % HUNDREDTHS_PER_DAY));
}

int64_t nanoseconds_until(int64_t start_ns, int64_t elapsed, double seconds) {
    int64_t now = (start_ns + elapsed) / NANOSECONDS_PER_HUNDREDTH;  // hundredths since the first midnight
    // Just after midnight, with now at 8640100 and a target of 8639900 in the day, this gives
    // 17279900; the step below takes a day off, leaving 8639900, 200 hundredths ago, so the result
    // is negative.
    int64_t target = now - now % HUNDREDTHS_PER_DAY + first_hundredth_reaching(seconds);
    // A target far ahead belongs to the day before: midnight has passed.
    if (target - now > HUNDREDTHS_PER_DAY / 2) target -= HUNDREDTHS_PER_DAY;
    return target * NANOSECONDS_PER_HUNDREDTH - start_ns - elapsed;
}

void start_clock() {
    timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    start_monotonic_ns = monotonic_ns();
    std::tm local{};
    time_t seconds = wall.tv_sec;
    localtime_r(&seconds, &local);
    int64_t second_of_day = (int64_t(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec;
    start_of_day_ns = second_of_day * 1000000000 + wall.tv_nsec;
}

DosTime read_clock() { return time_at(start_of_day_ns, elapsed_ns()); }

int64_t nanoseconds_until_reading(double seconds) { return nanoseconds_until(start_of_day_ns, elapsed_ns(), seconds); }
