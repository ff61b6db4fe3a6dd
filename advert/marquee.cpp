/*
 * Slides an 80-column window over padded text, one column a frame, and repeats until Escape is
 * pressed.
 */
#include "../console/keyboard.h"
#include "../console/screen.h"
#include "advert.h"
#include "pacing.h"
#include "texts.h"

namespace {

bool escape_pressed() {
    return compare_strings(poll_key(), char_string(KEY_ESCAPE)) == EQUAL;
}

}  // namespace

void run_marquee() {
    ByteString marquee_text;
    for (;;) {
        if (escape_pressed()) return;
        marquee_text = MARQUEE_MESSAGE;
        marquee_text = concat(marquee_text, MARQUEE_TAIL);
        marquee_text = concat(concat(spaces(80), marquee_text), spaces(80));
        // 235 bytes of message and tail plus 160 of padding make 395, so the limit is 315: the
        // last window starts on the text's final byte, and the next pass opens blank.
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
