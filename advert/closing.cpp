/*
 * Fades a line by printing it over itself once per colour, one frame apart: a six-colour cycle
 * takes six frames, about 0.6 s.
 */
#include "../console/screen.h"
#include "advert.h"
#include "pacing.h"
#include "texts.h"

namespace {

// Takes N from the array itself, so the count passed on cannot disagree with the table.
template <int N>
void fade(ByteView text, int16_t row, const int16_t (&colours)[N]) {
    fade_line(text, row, colours, N);
}

}  // namespace

void fade_line(ByteView text, int16_t row, const int16_t* colours, int16_t colour_count) {
    for (int16_t i = 0; i < colour_count; ++i) {
        set_foreground(colours[i]);
        locate(row, 1);
        print_line(text);
        wait_frame();
    }
}

void run_closing() {
    locate(MARQUEE_ROW, 1);
    print_line(BLANK_ROW);
    fade(NAME_LINE, MARQUEE_ROW, FADE_CYCLE);
    fade(PHONE_LINE, MARQUEE_ROW, FADE_CYCLE);
    fade(CALL_LINE, MARQUEE_ROW, CALL_FADE_CYCLE);
    clear_screen();
    fade(CREDIT_LINE_1, 1, FADE_IN);
    fade(CREDIT_LINE_2, 2, FADE_IN);
    set_foreground(15);
    print_line(view(""));
}
