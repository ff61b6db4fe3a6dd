// The advertisement: the title screen, the marquee and the closing.
#pragma once
#include <stdint.h>

#include "../console/bytes.h"

// The whole sequence, handed to start_run; it ends the program.
[[noreturn]] void run_advert();
void draw_title_screen();
void run_marquee();
void run_closing();

void fade_line(ByteView text, int16_t row, const int16_t* colours, int16_t colour_count);
