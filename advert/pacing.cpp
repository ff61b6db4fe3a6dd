#include "pacing.h"

#include "../console/clock.h"
#include "../console/numbers.h"
#include "texts.h"

namespace {

float frame_start;  // the first reading of the wait in progress

}  // namespace

void wait_frame() {
    frame_start = time_of_day();
    double frame_end = double(frame_start) + double(FRAME_PERIOD);
    for (;;) {
        float now = time_of_day();
        double reading = now;
        // The clock starts again from 0 at midnight: a reading below the
        // start belongs to the next day. (Both are singles: compared as
        // such, exactly as in double, and cheaper in soft float.)
        if (now < frame_start) reading += SECONDS_PER_DAY;
        if (compare_numbers(reading, frame_end) != BELOW) return;
        idle_until(frame_end);
    }
}
