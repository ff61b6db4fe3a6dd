// The screen model as the console keeps it and the platform shows it: 25
// rows of 80 cells, each a code page 437 glyph and a DOS attribute.
#pragma once
#include <stdint.h>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLUMNS = 80;
constexpr int SCROLL_BOTTOM = 24;  // rows 1..24 scroll; row 25 never does
constexpr uint32_t ALL_ROWS = (1u << SCREEN_ROWS) - 1;

struct Cell {
    uint8_t glyph;      // code page 437
    uint8_t attribute;  // bits 0-3 foreground, 4-6 background, 7 blink
};

// The DOS backend copies rows of cells into video memory as they are.
static_assert(sizeof(Cell) == 2 && __builtin_offsetof(Cell, glyph) == 0, "a cell is a video memory word");

struct TextScreen {
    Cell cells[SCREEN_ROWS][SCREEN_COLUMNS];  // [row - 1][column - 1]
    int16_t cursor_row;     // 1..25
    int16_t cursor_column;  // 1..81; 81 is past the right edge
    int16_t foreground;     // 0..31
    int16_t background;     // always 0
    uint8_t current_attribute;
    uint32_t changed_rows;  // bit r-1: row r changed since last shown
};

inline const Cell& cell_at(const TextScreen& screen, int row, int column) {
    return screen.cells[row - 1][column - 1];
}

// The last row that shows a glyph other than a blank; 0 when none does.
inline int last_drawn_row(const TextScreen& screen) {
    for (int row = SCREEN_ROWS; row >= 1; --row)
        for (const Cell& cell : screen.cells[row - 1])
            if (cell.glyph != ' ') return row;
    return 0;
}
