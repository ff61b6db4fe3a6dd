// The text screen: 25 rows of 80 cells, written like a printing terminal
// with a movable cursor.
#pragma once
#include <stdint.h>

#include "bytes.h"

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLUMNS = 80;
constexpr int SCROLL_BOTTOM = 24;  // rows 1..24 scroll; row 25 never does
constexpr uint32_t ALL_ROWS = (1u << SCREEN_ROWS) - 1;

struct Cell {
    uint8_t glyph;      // code page 437
    uint8_t attribute;  // bits 0-3 foreground, 4-6 background, 7 blink
};

struct TextScreen {
    Cell cells[SCREEN_ROWS][SCREEN_COLUMNS];  // [row - 1][column - 1]
    int16_t cursor_row;     // 1..25
    int16_t cursor_column;  // 1..81; 81 is past the right edge
    int16_t foreground;     // 0..31
    int16_t background;     // always 0
    uint8_t current_attribute;
    uint32_t changed_rows;  // bit r-1: row r changed since last shown
};

// The rules on a given screen model; they take and give data only.
void reset_screen(TextScreen& screen);  // the state at program start
void clear_screen(TextScreen& screen);
bool set_foreground(TextScreen& screen, int16_t colour);  // false: out of range
bool locate(TextScreen& screen, int16_t row, int16_t column);
void write_text(TextScreen& screen, ByteView text);
void line_end(TextScreen& screen);
void scroll_up(TextScreen& screen);

// The last row that shows a glyph other than a blank; 0 when none does.
int last_drawn_row(const TextScreen& screen);

inline const Cell& cell_at(const TextScreen& screen, int row, int column) {
    return screen.cells[row - 1][column - 1];
}

// The operations the sequence draws with, on the console's one screen.
// Each one is visible when it returns; a bad argument ends the run with
// "Illegal function call".
void clear_screen();
void set_foreground(int16_t colour);
void locate(int16_t row, int16_t column);
void print_text(ByteView text);
void print_line(ByteView text);
