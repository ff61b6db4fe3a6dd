/*
 * Compares the exact escape sequences and text that render_rows produces with the expected bytes.
 * A view holds what the terminal is taken to show, so a test alters cells of the screen, renders,
 * and sees only the difference. The third argument is a mask of rows, with bit 0 for row 1.
 * Because the view carries over from one call to the next, the order of calls within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "../platform/terminal/renderer.h"

namespace {

TextScreen blank_screen(uint8_t attribute) {
    TextScreen screen{};
    reset_screen(screen);
    for (auto& row : screen.cells)
        for (Cell& cell : row) cell = Cell{' ', attribute};
    return screen;
}

// Row and column count from 1, as in the cursor sequences. Nothing checks bounds, so the text must
// fit in its row.
void put(TextScreen& screen, int row, int column, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i)
        screen.cells[row - 1][column - 1 + i] = Cell{uint8_t(text[i]), attribute};
}

struct Fixture {
    TerminalView view;
    TextScreen screen = blank_screen(7);
    std::string out;
    explicit Fixture(int rows = 25, int columns = 80) {
        reset_view(view, rows, columns);
        // Drawing the blank screen first leaves the view knowing each cell and the pen at
        // attribute 7; tests then see only what later changes cost.
        render_rows(view, screen, ALL_ROWS, out);
        out.clear();
    }
};

TEST(Renderer, AClearScreenIsOneEraseInItsColour) {
    TerminalView view;
    reset_view(view, 40, 120);
    std::string out;
    render_rows(view, blank_screen(8), ALL_ROWS, out);
    EXPECT_EQ(out, "\x1b[0;90;40m\x1b[H\x1b[2J");
}

TEST(Renderer, WritesOnlyTheChangedCellsWithOneMoveAndOnePen) {
    Fixture f;
    put(f.screen, 3, 16, "$$$", 9);
    render_rows(f.view, f.screen, 1u << 2, f.out);
    EXPECT_EQ(f.out, "\x1b[3;16H\x1b[0;94;40m$$$");
    f.out.clear();
    render_rows(f.view, f.screen, 1u << 2, f.out);
    EXPECT_EQ(f.out, "") << "nothing changed";
}

TEST(Renderer, GlyphsAreUtf8AndColoursInDosOrder) {
    Fixture f;
    put(f.screen, 20, 1, "\xC4", 8);
    put(f.screen, 20, 2, "\xFD", 1);
    put(f.screen, 20, 3, "a", 4);
    put(f.screen, 20, 4, "b", 6);
    put(f.screen, 20, 5, "c", 15);
    render_rows(f.view, f.screen, 1u << 19, f.out);
    // CP437 C4 is U+2500, three bytes in UTF-8, and FD is U+00B2, two bytes. DOS and ANSI swap red
    // and blue: DOS 1 gives 34, DOS 4 gives 31.
    EXPECT_EQ(f.out, "\x1b[20;1H\x1b[0;90;40m\xe2\x94\x80\x1b[0;34;40m\xc2\xb2\x1b[0;31;40ma"
                     "\x1b[0;33;40mb\x1b[0;97;40mc");
}

TEST(Renderer, BlanksInAnotherColourLookTheSame) {
    Fixture f;
    put(f.screen, 21, 1, std::string(80, ' '), 15);
    render_rows(f.view, f.screen, 1u << 20, f.out);
    EXPECT_EQ(f.out, "");
}

TEST(Renderer, NothingOutsideASmallerTerminal) {
    Fixture f(20, 60);
    put(f.screen, 21, 1, "hidden", 15);
    put(f.screen, 5, 55, "0123456789", 15);
    render_rows(f.view, f.screen, (1u << 20) | (1u << 4), f.out);
    // Columns 55 to 60 take six of the ten digits; row 21 lies below the 20 rows.
    EXPECT_EQ(f.out, "\x1b[5;55H\x1b[0;97;40m012345");
}

TEST(Renderer, TheLastColumnLeavesTheCursorUnknown) {
    Fixture f;
    put(f.screen, 1, 80, "x", 7);
    put(f.screen, 2, 1, "y", 7);
    render_rows(f.view, f.screen, 3, f.out);
    // Terminals differ on where the cursor stands after column 80 is written, so row 2 needs its
    // own move.
    EXPECT_EQ(f.out, "\x1b[1;80Hx\x1b[2;1Hy");
}

TEST(Renderer, ARowNotYetShownIsWrittenWhole) {
    TerminalView view;
    reset_view(view, 25, 80);
    TextScreen screen = blank_screen(7);
    put(screen, 1, 1, "ab", 7);
    std::string out;
    render_rows(view, screen, 1, out);
    EXPECT_EQ(out, "\x1b[1;1H\x1b[0;37;40mab" + std::string(78, ' '));
}

}  // namespace

namespace {

TEST(Renderer, ShortGapsAreWrittenOutLongOnesMovedOver) {
    Fixture f;
    put(f.screen, 21, 31, "The Thistle", 8);
    put(f.screen, 21, 50, "BBS", 8);
    render_rows(f.view, f.screen, 1u << 20, f.out);
    // The unchanged blank in column 34 is written as a space, while the eight cells from 42 to 49
    // are skipped.
    EXPECT_EQ(f.out, "\x1b[21;31H\x1b[0;90;40mThe Thistle\x1b[21;50HBBS");
}

TEST(Renderer, BlankGapsAreWrittenWithThePenInForce) {
    Fixture f;
    put(f.screen, 4, 1, "a", 9);
    render_rows(f.view, f.screen, 1u << 3, f.out);
    put(f.screen, 4, 1, "b", 15);
    put(f.screen, 4, 3, "c", 15);
    f.out.clear();
    render_rows(f.view, f.screen, 1u << 3, f.out);
    EXPECT_EQ(f.out, "\x1b[4;1H\x1b[0;97;40mb c");
    put(f.screen, 4, 1, "d", 9);
    put(f.screen, 4, 3, "e", 9);
    f.out.clear();
    render_rows(f.view, f.screen, 1u << 3, f.out);
    EXPECT_EQ(f.out, "\x1b[4;1H\x1b[0;94;40md e") << "a blank between takes any pen";
}

}  // namespace

namespace {

TEST(Renderer, AGapInAnotherColourIsMovedOver) {
    Fixture f;
    put(f.screen, 4, 1, "axa", 9);
    render_rows(f.view, f.screen, 1u << 3, f.out);
    put(f.screen, 4, 1, "b", 15);
    put(f.screen, 4, 3, "c", 15);
    f.out.clear();
    render_rows(f.view, f.screen, 1u << 3, f.out);
    // Column 2 still shows x in attribute 9; writing it with pen 15 would recolour it, so even one
    // cell is skipped.
    EXPECT_EQ(f.out, "\x1b[4;1H\x1b[0;97;40mb\x1b[4;3Hc");
}

}  // namespace
