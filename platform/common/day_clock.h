// The time of day for the host backends: the local time read once at
// start, advanced by a monotonic counter, so that a clock step while the
// program runs neither freezes nor races the animation. Pure: the start of
// the day and the nanoseconds since in, the DOS reading and the idle's wait
// out.
#pragma once
#include <stdint.h>

#include "../../console/platform.h"

constexpr int64_t NANOSECONDS_PER_SECOND = 1000000000;
constexpr int64_t NANOSECONDS_PER_MILLISECOND = 1000000;
constexpr int64_t NANOSECONDS_PER_HUNDREDTH = 10000000;
// The pause after a failure report before its key wait.
constexpr int64_t REPORT_PAUSE_NS = 250 * NANOSECONDS_PER_MILLISECOND;

// A counter's ticks as nanoseconds, without overflow for a run of years.
inline int64_t nanoseconds_of_ticks(int64_t ticks, int64_t ticks_per_second) {
    return ticks / ticks_per_second * NANOSECONDS_PER_SECOND +
           ticks % ticks_per_second * NANOSECONDS_PER_SECOND / ticks_per_second;
}

// Nanoseconds since local midnight of a time of day.
inline int64_t nanoseconds_of_day(int hours, int minutes, int seconds, int64_t nanoseconds) {
    return ((int64_t(hours) * 60 + minutes) * 60 + seconds) * NANOSECONDS_PER_SECOND + nanoseconds;
}

// The reading for a moment: nanoseconds since local midnight at start plus
// nanoseconds passed since, wrapped at midnight.
DosTime time_at(int64_t start_of_day_ns, int64_t elapsed_ns);

// Nanoseconds from elapsed_ns until the reading reaches `hundredths` since
// midnight (past a day: into the next day); 0 or less when it has. The
// target belongs to the day of a recent reading, today's or, just after
// midnight, yesterday's.
int64_t nanoseconds_until(int64_t start_of_day_ns, int64_t elapsed_ns, int32_t hundredths);
