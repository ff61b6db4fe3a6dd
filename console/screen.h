// The text screen: 25 rows of 80 cells, written like a printing terminal
// with a movable cursor.
#pragma once
#include <stdint.h>

#include "bytes.h"
#include "text_screen.h"

// The rules on a given screen model; they take and give data only.
void reset_screen(TextScreen& screen);  // the state at program start
void clear_screen(TextScreen& screen);
bool set_foreground(TextScreen& screen, int16_t colour);  // false: out of range
bool locate(TextScreen& screen, int16_t row, int16_t column);
void write_text(TextScreen& screen, ByteView text);
void line_end(TextScreen& screen);
void scroll_up(TextScreen& screen);

// The operations the sequence draws with, on the console's one screen.
// What they draw becomes visible at the next show (see
// console_state.h); a bad argument ends the run with
// "Illegal function call".
void clear_screen();
void set_foreground(int16_t colour);
void locate(int16_t row, int16_t column);
void print_text(ByteView text);
void print_line(ByteView text);
