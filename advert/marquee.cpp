#include "../console/input.h"
#include "../console/screen.h"
#include "advert.h"
#include "texts.h"

float frame_start;

namespace {

constexpr double SECONDS_PER_DAY = 86400.0;

bool escape_pressed() {
    return compare_strings(poll_key(), char_string(KEY_ESCAPE)) == EQUAL;
}

}  // namespace

void wait_frame() {
    frame_start = time_of_day();
    double frame_end = double(frame_start) + double(FRAME_PERIOD);
    for (;;) {
        double reading = time_of_day();
        // The clock starts again from 0 at midnight: a reading below the
        // start belongs to the next day.
        if (reading < frame_start) reading += SECONDS_PER_DAY;
        if (compare_numbers(reading, frame_end) != BELOW) return;
    }
}

void run_marquee() {
    ByteString marquee_text;
    for (;;) {
        if (escape_pressed()) return;
        marquee_text = MARQUEE_MESSAGE;
        marquee_text = concat(marquee_text, MARQUEE_TAIL);
        marquee_text = concat(concat(spaces(80), marquee_text), spaces(80));
        float scroll_limit = to_single(static_cast<int16_t>(text_length(marquee_text) - 80));
        for (float scroll_index = 1.0f; compare_numbers(scroll_index, scroll_limit) != ABOVE;
             scroll_index = scroll_index + 1.0f) {
            locate(MARQUEE_ROW, 1);
            print_text(substring(marquee_text, round_to_int16(scroll_index), 80));
            wait_frame();
            if (escape_pressed()) return;
        }
    }
}
