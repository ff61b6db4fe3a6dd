/*
 * Applies clears, colours, cursor moves and text to a TextScreen, marking in changed_rows the rows
 * whose cells were written. A colour change only sets current_attribute, which later text and
 * blanked rows pick up. Text fills a row up to its edge and leaves the wrap pending as column 81,
 * which the next character, line end or cursor move resolves.
 */
#include "screen.h"

namespace {

void mark_changed(TextScreen& screen, int row) { screen.changed_rows |= 1u << (row - 1); }

void blank_row(TextScreen& screen, int row) {
    for (Cell& cell : screen.cells[row - 1]) cell = Cell{' ', screen.current_attribute};
    mark_changed(screen, row);
}

uint8_t attribute_of(int16_t foreground, int16_t background) {
    // Colours 16..31 are 0..15 with blink: 20 on background 0 gives 4, then 0x84.
    uint8_t attribute = static_cast<uint8_t>(foreground % 16 + 16 * (background % 8));
    if (foreground >= 16) attribute |= 0x80;
    return attribute;
}

// The glyphs as cells of one attribute, four a round: the marquee puts 80
// every frame, and on a 386 in real mode a loop's own steps for each cell
// cost as much as its two stores.
void put_cells(Cell* cell, const char* text, int16_t count, uint8_t attribute) {
    const uint8_t* glyph = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* const end = glyph + count;
    // The pointer difference keeps a round from passing the end: 10 glyphs take two rounds and
    // leave two for the loop below.
    for (; end - glyph >= 4; glyph += 4, cell += 4) {
        cell[0] = Cell{glyph[0], attribute};
        cell[1] = Cell{glyph[1], attribute};
        cell[2] = Cell{glyph[2], attribute};
        cell[3] = Cell{glyph[3], attribute};
    }
    for (; glyph != end; ++glyph, ++cell) *cell = Cell{*glyph, attribute};
}

}  // namespace

// The cells keep what they hold and no row is marked; blanking is left to clear_screen.
void reset_screen(TextScreen& screen) {
    screen.cursor_row = 1;
    screen.cursor_column = 1;
    screen.foreground = 7;
    screen.background = 0;
    screen.current_attribute = attribute_of(7, 0);
    screen.changed_rows = 0;
}

void clear_screen(TextScreen& screen) {
    for (int row = 1; row <= SCREEN_ROWS; ++row) blank_row(screen, row);
    screen.cursor_row = 1;
    screen.cursor_column = 1;
}

bool set_foreground(TextScreen& screen, int16_t colour) {
    if (colour < 0 || colour > 31) return false;
    screen.foreground = colour;
    screen.current_attribute = attribute_of(colour, screen.background);
    return true;
}

bool locate(TextScreen& screen, int16_t row, int16_t column) {
    if (row < 1 || row > SCREEN_ROWS || column < 1 || column > SCREEN_COLUMNS) return false;
    screen.cursor_row = row;
    screen.cursor_column = column;
    return true;
}

void scroll_up(TextScreen& screen) {
    // Top to bottom, so that each row is copied up before it is overwritten itself.
    for (int row = 1; row < SCROLL_BOTTOM; ++row) {
        for (int column = 0; column < SCREEN_COLUMNS; ++column)
            screen.cells[row - 1][column] = screen.cells[row][column];
        mark_changed(screen, row);
    }
    blank_row(screen, SCROLL_BOTTOM);
}

void line_end(TextScreen& screen) {
    screen.cursor_column = 1;
    if (screen.cursor_row == SCREEN_ROWS) {
        // From row 25 the cursor joins the scrolling rows, and row 25 keeps its text.
        screen.cursor_row = SCROLL_BOTTOM;
        scroll_up(screen);
    } else if (screen.cursor_row == SCROLL_BOTTOM) {
        scroll_up(screen);
    } else {
        ++screen.cursor_row;
    }
}

// A row's worth at a time: the text up to the right edge, then a line end
// before the next character.
void write_text(TextScreen& screen, ByteView text) {
    int room = SCREEN_COLUMNS - screen.cursor_column + 1;
    // Text too long for the rest of the row starts on a fresh one: at column 71 room is 10, so 10
    // characters stay and 11 move down. At column 1 a new row would gain nothing.
    if (text.length > room && screen.cursor_column != 1) line_end(screen);
    for (int16_t i = 0; i < text.length;) {
        // Wrapping waits for a further character, so 80 characters from column 1 end at column 81
        // without scrolling.
        if (screen.cursor_column > SCREEN_COLUMNS) line_end(screen);
        int16_t run = int16_t(SCREEN_COLUMNS - screen.cursor_column + 1);
        if (run > text.length - i) run = int16_t(text.length - i);
        put_cells(&screen.cells[screen.cursor_row - 1][screen.cursor_column - 1], text.bytes + i, run,
                  screen.current_attribute);
        mark_changed(screen, screen.cursor_row);
        screen.cursor_column = int16_t(screen.cursor_column + run);
        i = int16_t(i + run);
    }
}
