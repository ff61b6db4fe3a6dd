/*
 * Checks the rules for writing, line ends, scrolling, clearing and colours on a TextScreen in
 * memory, with no simulated machine. Each entry of the table gets a fresh screen whose rows hold
 * different letters, acts on it, and then has its cursor and cells compared. Separate tests cover
 * the accepted argument ranges and the flags that mark changed rows. Rows and columns count from 1
 * in the calls, but from 0 in the cell array and the flag bits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../console/screen.h"

namespace {

// Gathers glyphs only, so a wrong colour goes unnoticed here; the cases that care about attributes
// look at them through cell_at.
std::string row_of(const TextScreen& screen, int row) {
    std::string text;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) text += char(cell_at(screen, row, column).glyph);
    return text;
}

// The view points into the string's own bytes. A temporary argument lives until the end of the
// full expression, which is long enough for a direct write_text call, but the view must not be
// kept longer.
ByteView bytes(const std::string& text) { return ByteView{text.data(), int16_t(text.size())}; }

// A screen with every row filled with its own letter, attribute 7, so that
// any moved or blanked row shows.
TextScreen lettered_screen() {
    TextScreen screen{};
    reset_screen(screen);
    // Row 1 becomes all 'A' and row 25 all 'Y'. The cells are filled directly, not through
    // write_text, so the cursor and changed_rows stay as reset_screen left them.
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column)
            screen.cells[row - 1][column - 1] = Cell{uint8_t('A' + row - 1), 7};
    return screen;
}

std::string letters(int row) { return std::string(80, char('A' + row - 1)); }

// One rule of the screen: act works on a lettered screen, the cursor must then be at the given
// place, and check looks at the cells. A cursor_column of 81 means past the right edge, with the
// move to the next row still pending.
struct Case {
    const char* name;
    std::function<void(TextScreen&)> act;
    int cursor_row, cursor_column;
    std::function<void(const TextScreen&)> check;
};

const std::string X80(80, 'x');

// The cases turn on when the cursor leaves a full row. Filling column 80 only parks it at column
// 81; the next byte or line end then makes the single move down. Moving down from row 24 or 25
// scrolls rows 1 to 24 instead and continues on row 24.
const Case CASES[] = {
    {"two 80-byte lines from row 20 fill rows 20 and 21",
     [](TextScreen& s) { locate(s, 20, 1); write_text(s, bytes(X80)); line_end(s);
                         // The first text parks the cursor at row 20, column 81, and its line end
                         // goes to row 21, not 22, so no empty row comes between the two lines.
                         write_text(s, bytes(X80)); line_end(s); },
     22, 1,
     [](const TextScreen& s) { EXPECT_EQ(row_of(s, 20), X80); EXPECT_EQ(row_of(s, 21), X80);
                               EXPECT_EQ(row_of(s, 22), letters(22)); }},
    {"empty lines only move the cursor",
     [](TextScreen& s) { locate(s, 1, 1); write_text(s, bytes("")); line_end(s);
                         write_text(s, bytes("")); line_end(s); },
     3, 1,
     [](const TextScreen& s) { EXPECT_EQ(row_of(s, 1), letters(1)); EXPECT_EQ(row_of(s, 2), letters(2)); }},
    {"80 bytes leave the cursor past the right edge of the same row",
     [](TextScreen& s) { locate(s, 21, 1); write_text(s, bytes(X80)); },
     21, 81,
     [](const TextScreen& s) { EXPECT_EQ(row_of(s, 22), letters(22)); }},
    {"a byte after the right edge goes to the next row",
     [](TextScreen& s) { locate(s, 21, 1); write_text(s, bytes(X80)); write_text(s, bytes("y")); },
     22, 2,
     [](const TextScreen& s) { EXPECT_EQ(row_of(s, 22), "y" + letters(22).substr(1)); }},
    {"a line end past the right edge moves down one row only",
     [](TextScreen& s) { locate(s, 21, 1); write_text(s, bytes(X80)); line_end(s); },
     22, 1,
     [](const TextScreen& s) { EXPECT_EQ(row_of(s, 22), letters(22)); }},
    {"a shorter line overwrites only its own cells",
     [](TextScreen& s) { locate(s, 21, 1); write_text(s, bytes(std::string(55, 'n'))); line_end(s); },
     22, 1,
     [](const TextScreen& s) { EXPECT_EQ(row_of(s, 21), std::string(55, 'n') + letters(21).substr(55)); }},
    {"a text longer than the room starts on the next row",
     [](TextScreen& s) { locate(s, 5, 50); write_text(s, bytes(std::string(40, 'w'))); },
     6, 41,
     [](const TextScreen& s) { EXPECT_EQ(row_of(s, 5), letters(5));
                               // From column 50 there is room for 31 bytes, up to column 80. Forty
                               // do not fit, so the whole text moves to row 6, fills columns 1 to
                               // 40 and leaves the cursor in column 41.
                               EXPECT_EQ(row_of(s, 6), std::string(40, 'w') + letters(6).substr(40)); }},
    {"a text that fits the room ends past the right edge",
     [](TextScreen& s) { locate(s, 5, 50); write_text(s, bytes(std::string(31, 'f'))); },
     5, 81,
     [](const TextScreen& s) { EXPECT_EQ(row_of(s, 5), letters(5).substr(0, 49) + std::string(31, 'f')); }},
    {"a text over 80 bytes from column 1 continues on the next row",
     [](TextScreen& s) { locate(s, 3, 1); write_text(s, bytes(std::string(85, 'z'))); },
     4, 6,
     [](const TextScreen& s) { EXPECT_EQ(row_of(s, 3), std::string(80, 'z'));
                               // In column 1 a move to the next row would gain no room, so the
                               // text is split instead: 80 bytes on row 3 and the other 5 on row
                               // 4, with the cursor in column 6.
                               EXPECT_EQ(row_of(s, 4), std::string(5, 'z') + letters(4).substr(5)); }},
    {"an empty text past the right edge changes nothing",
     [](TextScreen& s) { locate(s, 21, 1); write_text(s, bytes(X80)); write_text(s, bytes("")); },
     21, 81,
     [](const TextScreen& s) { EXPECT_EQ(row_of(s, 22), letters(22)); }},
    {"a line end on row 24 scrolls rows 1 to 24 and keeps row 25",
     [](TextScreen& s) { set_foreground(s, 9); locate(s, 24, 10); line_end(s); },
     24, 1,
     [](const TextScreen& s) {
         // After the scroll each row shows the letter of the row below it: row 1 shows 'B' and row
         // 23 shows 'X', which was on row 24.
         for (int row = 1; row <= 23; ++row) EXPECT_EQ(row_of(s, row), letters(row + 1));
         EXPECT_EQ(row_of(s, 24), std::string(80, ' '));
         // The row scrolled in takes the current foreground, 9, not the 7 of the cells around it.
         EXPECT_EQ(cell_at(s, 24, 1).attribute, 9);
         EXPECT_EQ(row_of(s, 25), letters(25)); }},
    {"a line end on row 25 scrolls the same and lands on row 24",
     [](TextScreen& s) { locate(s, 25, 1); line_end(s); },
     24, 1,
     [](const TextScreen& s) { EXPECT_EQ(row_of(s, 1), letters(2)); EXPECT_EQ(row_of(s, 23), letters(24));
                               // Row 24 is the blank row that scrolled in, and the cursor goes
                               // there even though it started on row 25.
                               EXPECT_EQ(row_of(s, 24), std::string(80, ' '));
                               EXPECT_EQ(row_of(s, 25), letters(25)); }},
    {"a text too long for the room on row 25 scrolls first and goes to row 24",
     [](TextScreen& s) { locate(s, 25, 80); write_text(s, bytes("pq")); },
     24, 3,
     [](const TextScreen& s) { EXPECT_EQ(row_of(s, 25), letters(25)); EXPECT_EQ(row_of(s, 23), letters(24));
                               // Two bytes do not fit in the one cell left on row 25, so neither
                               // is written there; both go to row 24 after the scroll.
                               EXPECT_EQ(row_of(s, 24), "pq" + std::string(78, ' ')); }},
    {"a byte past the right edge of row 25 scrolls and continues on row 24",
     [](TextScreen& s) { locate(s, 25, 80); write_text(s, bytes("p")); write_text(s, bytes("q")); },
     24, 2,
     [](const TextScreen& s) { EXPECT_EQ(cell_at(s, 25, 80).glyph, 'p'); EXPECT_EQ(row_of(s, 23), letters(24));
                               // Written one at a time, 'p' does fit in column 80 and stays there,
                               // as row 25 does not scroll. Only 'q' finds the cursor past the
                               // edge and causes the scroll.
                               EXPECT_EQ(row_of(s, 24), "q" + std::string(79, ' ')); }},
    {"clearing after colour 8 blanks all 25 rows in attribute 8",
     [](TextScreen& s) { locate(s, 7, 7); set_foreground(s, 8); clear_screen(s); },
     1, 1,
     [](const TextScreen& s) {
         for (int row = 1; row <= 25; ++row)
             for (int column = 1; column <= 80; ++column) {
                 // ASSERT leaves the check at the first wrong cell, so a broken clear does not
                 // give up to 2,000 messages.
                 ASSERT_EQ(cell_at(s, row, column).glyph, ' ');
                 ASSERT_EQ(cell_at(s, row, column).attribute, 8);
             } }},
    {"clearing ends the past-the-right-edge state",
     [](TextScreen& s) { locate(s, 21, 1); write_text(s, bytes(X80)); clear_screen(s); write_text(s, bytes("a")); },
     1, 2,
     [](const TextScreen& s) { EXPECT_EQ(cell_at(s, 1, 1).glyph, 'a'); }},
    {"a new colour applies to new cells only",
     [](TextScreen& s) { locate(s, 2, 1); write_text(s, bytes("ab")); set_foreground(s, 9); write_text(s, bytes("cd")); },
     2, 5,
     [](const TextScreen& s) { EXPECT_EQ(cell_at(s, 2, 1).attribute, 7); EXPECT_EQ(cell_at(s, 2, 3).attribute, 9);
                               // The four bytes fill columns 1 to 4, so column 5 still has the
                               // attribute 7 it was given by lettered_screen.
                               EXPECT_EQ(cell_at(s, 2, 5).attribute, 7); }},
    {"colours 16 to 31 set the blink bit",
     [](TextScreen& s) { set_foreground(s, 25); locate(s, 1, 1); write_text(s, bytes("b")); },
     1, 2,
     [](const TextScreen& s) { EXPECT_EQ(cell_at(s, 1, 1).attribute, 0x80 | 9); }},
    {"row 25 can be reached and written",
     [](TextScreen& s) { locate(s, 25, 1); write_text(s, bytes("r")); },
     25, 2,
     [](const TextScreen& s) { EXPECT_EQ(cell_at(s, 25, 1).glyph, 'r'); }},
    {"drawing bytes are stored as they are",
     [](TextScreen& s) { locate(s, 1, 1); write_text(s, bytes("\xC4\xFD\x7F")); },
     1, 4,
     [](const TextScreen& s) { EXPECT_EQ(cell_at(s, 1, 1).glyph, 0xC4); EXPECT_EQ(cell_at(s, 1, 2).glyph, 0xFD);
                               // These comparisons need glyphs kept as unsigned bytes: 0xC4 held
                               // in a signed char would be -60 and never equal.
                               EXPECT_EQ(cell_at(s, 1, 3).glyph, 0x7F); }},
};

class ScreenRules : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenRules, Hold) {
    const Case& c = GetParam();
    TextScreen screen = lettered_screen();
    c.act(screen);
    EXPECT_EQ(screen.cursor_row, c.cursor_row);
    EXPECT_EQ(screen.cursor_column, c.cursor_column);
    c.check(screen);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenRules, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so two case titles that differ only in spaces or
                             // punctuation would clash.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(ScreenArguments, LocateAcceptsExactlyTheScreen) {
    TextScreen screen = lettered_screen();
    struct { int row, column; bool valid; } positions[] = {
        {1, 1, true}, {25, 1, true}, {25, 80, true}, {1, 80, true},
        {0, 1, false}, {26, 1, false}, {1, 0, false}, {1, 81, false}, {-1, -1, false}};
    for (const auto& p : positions) {
        // Put back before each position, because an accepted one moves the cursor. No position in
        // the table is row 3, column 4, so a refused call that moved the cursor anyway would show.
        screen.cursor_row = 3;
        screen.cursor_column = 4;
        EXPECT_EQ(locate(screen, int16_t(p.row), int16_t(p.column)), p.valid) << p.row << "," << p.column;
        EXPECT_EQ(screen.cursor_row, p.valid ? p.row : 3);
        EXPECT_EQ(screen.cursor_column, p.valid ? p.column : 4);
    }
}

// The range covers 16 colours plus 16 for blinking: 25, for example, is stored as colour 9 with
// bit 0x80 set. A refused value must leave the last accepted one, 31, in place.
TEST(ScreenArguments, ForegroundAcceptsZeroToThirtyOne) {
    TextScreen screen = lettered_screen();
    EXPECT_TRUE(set_foreground(screen, 0));
    EXPECT_TRUE(set_foreground(screen, 31));
    EXPECT_FALSE(set_foreground(screen, 32));
    EXPECT_FALSE(set_foreground(screen, -1));
    EXPECT_EQ(screen.foreground, 31);
}

TEST(ScreenChanges, OnlyTouchedRowsAreFlagged) {
    TextScreen screen = lettered_screen();
    locate(screen, 21, 1);
    write_text(screen, bytes(X80));
    // Row r has bit r - 1, so row 21 is bit 20. Row 22 must stay unflagged, since the full row has
    // not yet moved the cursor down.
    EXPECT_EQ(screen.changed_rows, 1u << 20);
    // Cleared so that the next check sees the effect of the scroll alone.
    screen.changed_rows = 0;
    locate(screen, 24, 1);
    line_end(screen);
    // Bits 0 to 23 stand for rows 1 to 24, all of which move in a scroll; bit 24, for row 25,
    // stays clear.
    EXPECT_EQ(screen.changed_rows, (1u << 24) - 1);
}

}  // namespace
