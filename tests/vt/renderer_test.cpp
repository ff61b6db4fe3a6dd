/*
 * Golden-byte tests for turning a text screen into terminal escape sequences. Each render compares
 * the screen with what the view remembers having sent, for the rows named in a bit mask (bit 0 is
 * row 1), and appends just the bytes needed to out. The view carries contents, cursor and pen from
 * one call to the next, so the order of renders within a test matters and out is cleared between
 * steps. Later tests replay the bytes on a small model terminal and compare the resulting cells
 * instead of the exact sequences.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../console/screen.h"
#include "../../platform/vt/renderer.h"

namespace {

// The loop sets every cell after the reset, so the result does not depend on what reset_screen
// leaves behind.
TextScreen blank_screen(uint8_t attribute) {
    TextScreen screen{};
    reset_screen(screen);
    for (auto& row : screen.cells)
        for (Cell& cell : row) cell = Cell{' ', attribute};
    return screen;
}

// Row and column count from 1, and the text must fit between the column and the end of the row, as
// nothing clips it. The cast keeps a glyph such as "\xC4" at 196 where char is signed.
void put(TextScreen& screen, int row, int column, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i)
        screen.cells[row - 1][column - 1 + i] = Cell{uint8_t(text[i]), attribute};
}

// Starts from a terminal that already shows a blank screen in attribute 7, with that output
// discarded. The view therefore knows every visible cell, the cursor is at the top left and the
// pen is 0;37;40, which is why some expected strings below hold no pen or only a short move.
struct Fixture {
    TerminalView view;
    TextScreen screen = blank_screen(7);
    std::string out;
    explicit Fixture(int rows = 25, int columns = 80) {
        reset_view(view, rows, columns);
        render_rows(view, screen, ALL_ROWS, out);
        out.clear();
    }
};

TEST(Renderer, AClearScreenIsOneEraseInItsColour) {
    TerminalView view;
    reset_view(view, 40, 120);
    std::string out;
    // The pen comes before the erase because the erase fills with the background in force. One
    // erase also covers the 40 x 120 terminal beyond the canvas.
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

// The glyphs are code page 437 numbers: C4 is the line U+2500, FD the superscript two U+00B2. DOS
// colours have blue in bit 0 and red in bit 2, ANSI the reverse, so 1 becomes 34 and 4 becomes 31;
// bit 3 selects the 90s, so 8 becomes 90.
TEST(Renderer, GlyphsAreUtf8AndColoursInDosOrder) {
    Fixture f;
    put(f.screen, 20, 1, "\xC4", 8);
    put(f.screen, 20, 2, "\xFD", 1);
    put(f.screen, 20, 3, "a", 4);
    put(f.screen, 20, 4, "b", 6);
    put(f.screen, 20, 5, "c", 15);
    render_rows(f.view, f.screen, 1u << 19, f.out);
    EXPECT_EQ(f.out, "\x1b[20;1H\x1b[0;90;40m\xe2\x94\x80\x1b[0;34;40m\xc2\xb2\x1b[0;31;40ma"
                     "\x1b[0;33;40mb\x1b[0;97;40mc");
}

// Attributes 15 and 7 share background 0, and a space shows no foreground, so the 80 changed cells
// need no bytes.
TEST(Renderer, BlanksInAnotherColourLookTheSame) {
    Fixture f;
    put(f.screen, 21, 1, std::string(80, ' '), 15);
    render_rows(f.view, f.screen, 1u << 20, f.out);
    EXPECT_EQ(f.out, "");
}

TEST(Renderer, NothingOutsideASmallerTerminal) {
    Fixture f(20, 60);
    put(f.screen, 21, 1, "hidden", 15);
    // Columns 55 to 64 are written to, but the terminal ends at 60, so six of the ten digits go
    // out.
    put(f.screen, 5, 55, "0123456789", 15);
    render_rows(f.view, f.screen, (1u << 20) | (1u << 4), f.out);
    EXPECT_EQ(f.out, "\x1b[5;55H\x1b[0;97;40m012345");
}

// After a write in column 80 a terminal may hold the cursor there or wrap, so the next row needs a
// move that names both row and column. The first move can name the column alone, as the cursor is
// still on row 1.
TEST(Renderer, TheLastColumnLeavesTheColumnUnknown) {
    Fixture f;
    put(f.screen, 1, 80, "x", 7);
    put(f.screen, 2, 1, "y", 7);
    render_rows(f.view, f.screen, 3, f.out);
    EXPECT_EQ(f.out, "\x1b[80Gx\x1b[2;1Hy") << "a move along the row, then a full move";
}

// With nothing known about the row, blanks cannot be skipped: two letters and 78 spaces make up
// the 80 columns.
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

// The first text ends at column 41, leaving eight blanks before column 50. The move takes five
// bytes, so it is shorter than writing them.
TEST(Renderer, ShortGapsAreWrittenOutLongOnesMovedOver) {
    Fixture f;
    put(f.screen, 21, 31, "The Thistle", 8);
    put(f.screen, 21, 50, "BBS", 8);
    render_rows(f.view, f.screen, 1u << 20, f.out);
    EXPECT_EQ(f.out, "\x1b[21;31H\x1b[0;90;40mThe Thistle\x1b[50GBBS");
}

// The first render leaves the cursor in column 2, so a one-byte return reaches column 1. The blank
// in column 2 costs one byte against four for a move, and needs no pen of its own.
TEST(Renderer, BlankGapsAreWrittenWithThePenInForce) {
    Fixture f;
    put(f.screen, 4, 1, "a", 9);
    render_rows(f.view, f.screen, 1u << 3, f.out);
    put(f.screen, 4, 1, "b", 15);
    put(f.screen, 4, 3, "c", 15);
    f.out.clear();
    render_rows(f.view, f.screen, 1u << 3, f.out);
    EXPECT_EQ(f.out, "\r\x1b[0;97;40mb c");
    put(f.screen, 4, 1, "d", 9);
    put(f.screen, 4, 3, "e", 9);
    f.out.clear();
    render_rows(f.view, f.screen, 1u << 3, f.out);
    EXPECT_EQ(f.out, "\r\x1b[0;94;40md e") << "a blank between takes any pen";
}

}  // namespace

namespace {

// The unchanged x has attribute 9. Written with the pen for 15 it would change colour, and
// switching pens twice costs more than the four-byte move.
TEST(Renderer, AGapInAnotherColourIsMovedOver) {
    Fixture f;
    put(f.screen, 4, 1, "axa", 9);
    render_rows(f.view, f.screen, 1u << 3, f.out);
    put(f.screen, 4, 1, "b", 15);
    put(f.screen, 4, 3, "c", 15);
    f.out.clear();
    render_rows(f.view, f.screen, 1u << 3, f.out);
    EXPECT_EQ(f.out, "\r\x1b[0;97;40mb\x1b[3Gc");
}

}  // namespace

namespace {

// Returns the bytes of this frame alone, relative to the frame before it. The text should be 80
// characters, or the end of the previous frame stays in the row.
std::string marquee_step(Fixture& f, const std::string& text) {
    put(f.screen, 21, 1, text, 15);
    f.out.clear();
    render_rows(f.view, f.screen, 1u << 20, f.out);
    return f.out;
}

TEST(Renderer, AMarqueeStepDeletesTheFirstCellAndWritesTheLast) {
    Fixture f;
    std::string text = std::string(60, ' ') + "This file was downloa";
    text = text.substr(0, 80);
    marquee_step(f, text);
    std::string next = text.substr(1) + "d";
    EXPECT_EQ(marquee_step(f, next), "\r\x1b[P\x1b[80Gd") << "after the last column only a return is sure";
    EXPECT_EQ(marquee_step(f, next.substr(1) + " "), "\r\x1b[P") << "a blank comes in by itself";
}

TEST(Renderer, NoDeletionOnANarrowTerminalOrForAFewCells) {
    // The row is 80 cells but this terminal shows 79, so the shift must be drawn without deleting
    // a cell.
    Fixture narrow(25, 79);
    std::string text = "abcdefghij" + std::string(70, ' ');
    marquee_step(narrow, text);
    EXPECT_EQ(marquee_step(narrow, text.substr(1) + " ").find("\x1b[P"), std::string::npos);
    Fixture f;
    // Only columns 79 and 80 differ. Writing them takes 7 bytes, while return, deletion, move and
    // one letter would take 10.
    marquee_step(f, std::string(79, ' ') + "T");
    EXPECT_EQ(marquee_step(f, std::string(78, ' ') + "Th"), "\x1b[79GTh") << "two cells: no deletion";
}

// The terminal a renderer drives, reduced to cells: replays the bytes it
// knows (moves, deletion, pens, printable text) onto a model of 80 columns.
struct ToyTerminal {
    std::string cells[25];
    int row = 1, column = 1;
    ToyTerminal() {
        for (std::string& r : cells) r.assign(80, ' ');
    }
    void feed(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            char b = bytes[i];
            if (b == '\r') {
                column = 1;
            } else if (b == '\x1b') {
                // Needs whole sequences, as the final byte is searched for from the escape. In
                // "\x1b[21;1H" it lies 6 bytes on, giving the parameters "21;1". Pens and erases
                // are skipped without effect.
                size_t end = bytes.find_first_of("HGPmJ", i);
                std::string parameters = bytes.substr(i + 2, end - i - 2);
                char final = bytes[end];
                if (final == 'H') {
                    if (parameters.empty()) row = column = 1;
                    else sscanf(parameters.c_str(), "%d;%d", &row, &column);
                } else if (final == 'G') {
                    column = std::stoi(parameters);
                } else if (final == 'P') {
                    // The cells to the right move one left and a blank enters at the end, keeping
                    // the row at 80.
                    cells[row - 1].erase(size_t(column - 1), 1);
                    cells[row - 1] += ' ';
                }
                i = end;
            } else {
                if (column <= 80) cells[row - 1][size_t(column - 1)] = b;
                // The column stops at 80 instead of wrapping, so a renderer that relied on
                // wrapping would fail the comparison.
                if (column < 80) ++column;
            }
        }
    }
};

TEST(Renderer, ShiftedFramesShowWhatAPlainRewriteWould) {
    Fixture f;
    ToyTerminal terminal;
    const std::string text = std::string(80, ' ') + "This file was downloaded from the Thistlewickharbor BBS" +
                             std::string(80, ' ');
    size_t written = 0;
    // The 215 characters give 136 windows of 80, from all blank through the text and back to
    // blank.
    for (size_t p = 0; p + 80 <= text.size(); ++p) {
        std::string bytes = marquee_step(f, text.substr(p, 80));
        written += bytes.size();
        terminal.feed(bytes);
        ASSERT_EQ(terminal.cells[20], text.substr(p, 80)) << "frame " << p + 1;
    }
    // A shift that brings in a letter takes 10 bytes: return, deletion, move to column 80 and the
    // letter. The average of 12 leaves little room for rewritten rows.
    EXPECT_LE(double(written) / double(text.size() - 79), 12.0);
}

// Cells that are alike are passed over several at a time: a change in any
// column, alone or a few columns after another, is still written, and a
// blank that only changes its foreground is still passed over.
TEST(Renderer, AChangeInAnyColumnIsWritten) {
    for (int column = 1; column <= 80; ++column) {
        for (int second : {0, 1, 3, 4, 5, 8, 9}) {  // columns to a second change, 0 for none
            Fixture f;
            ToyTerminal terminal;
            std::string expected(80, ' ');
            put(f.screen, 5, column, "x", 7);
            expected[size_t(column - 1)] = 'x';
            if (second != 0 && column + second <= 80) {
                put(f.screen, 5, column + second, "y", 7);
                expected[size_t(column + second - 1)] = 'y';
            }
            // This blank differs in foreground alone, so it must neither be written nor hide the
            // change right after it.
            if (column > 1) put(f.screen, 5, column - 1, " ", 0x0F);
            render_rows(f.view, f.screen, 1u << 4, f.out);
            terminal.feed(f.out);
            ASSERT_EQ(terminal.cells[4], expected) << "column " << column << ", second " << second;
            // Two moves and two letters fit in 14 bytes, as in "\x1b[5;71Hx\x1b[80Gy", so a
            // rewritten row would exceed the limit.
            ASSERT_LE(f.out.size(), 24u) << "only the changes: " << f.out;
        }
    }
}

}  // namespace

namespace {

// The last column is the terminal's own, here column 1, not column 80 of the canvas. Even there
// the cursor must be brought back before writing.
TEST(Renderer, AfterTheLastColumnOfANarrowTerminalTheNextCellIsReachedByReturn) {
    Fixture f(1, 1);
    put(f.screen, 1, 1, "a", 7);
    render_rows(f.view, f.screen, 1, f.out);
    f.out.clear();
    put(f.screen, 1, 1, "b", 7);
    render_rows(f.view, f.screen, 1, f.out);
    EXPECT_EQ(f.out, "\rb");
}

// A terminal without background colour erase blanks in its own colours,
// so blanks are painted and a deleted cell's place is written again.
TEST(Renderer, WithoutBackgroundEraseBlanksArePainted) {
    TerminalView view;
    reset_view(view, 25, 80, ColourMode::ANSI_16, GlyphSet::UTF8, false);
    std::string out;
    render_rows(view, blank_screen(7), ALL_ROWS, out);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(out.rfind("\x1b[0;37;40m\x1b[H\x1b[2J", 0), 0u) << "the clear still wipes the rest of the terminal";
    size_t spaces = 0;
    for (char c : out) spaces += c == ' ';
    EXPECT_EQ(spaces, 25u * 80u) << "every cell of the canvas painted";

    // A marquee step: deleting the first cell leaves column 80 in the
    // terminal's colours, so it is written even though it stays blank.
    TextScreen screen = blank_screen(7);
    put(screen, 21, 1, std::string(78, ' ') + "ab", 15);
    render_rows(view, screen, 1u << 20, out);
    put(screen, 21, 1, std::string(77, ' ') + "ab ", 15);
    screen.cells[20][79] = Cell{' ', 7};
    out.clear();
    render_rows(view, screen, 1u << 20, out);
    EXPECT_NE(out.find("\x1b[P"), std::string::npos) << out;
    EXPECT_EQ(out.back(), ' ') << "column 80 painted: " << out;
}

}  // namespace
