// The advertisement: the title screen, the marquee and the closing.
#pragma once
#include <stdint.h>

#include "../console/bytes.h"

[[noreturn]] void run_advert();
void draw_title_screen();
void run_marquee();
void run_closing();

// Pacing: returns once the clock has moved FRAME_PERIOD past its first
// reading. frame_start holds that reading.
extern float frame_start;
void wait_frame();

void fade_line(ByteView text, int16_t row, const int16_t* colours, int16_t colour_count);
