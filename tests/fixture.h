// The advertisement as it must look, read from tests/fixtures: the title
// screen cell by cell and the closing frame by frame. Every platform's
// checks compare with these, never with the program's own tables.
#pragma once
#include <string>
#include <vector>

struct TitleFixture {
    std::string glyphs[25];     // code page 437 bytes, 80 a row
    std::string utf8[25];       // the same rows as a terminal shows them, blanks to column 80
    unsigned unicode[25][80];   // each cell's glyph as a Unicode code point
    int colours[25][80];        // foregrounds; the background is black
    // 1-based, as the screen counts.
    unsigned char glyph(int row, int column) const { return static_cast<unsigned char>(glyphs[row - 1][size_t(column - 1)]); }
    int colour(int row, int column) const { return colours[row - 1][column - 1]; }
    unsigned code_point(int row, int column) const { return unicode[row - 1][column - 1]; }
};

struct FadeFrame {
    int row, column, colour;
    std::string text;  // ASCII
};

const TitleFixture& title_fixture();
// The sixteen text colours, by the PC's number.
struct PaletteColour {
    int rgb;   // the VGA's, 0xRRGGBB
    int ansi;  // the 16-colour palette's number
};
const std::vector<PaletteColour>& palette_fixture();
// A colour of the 16-colour text palette as the ANSI palette numbers it
// (a terminal's 12 is the PC's light blue, 9).
int ansi_colour(int pc_colour);
const std::vector<FadeFrame>& closing_fixture();
// The marquee's message, as it scrolls between its 80 blanks.
const std::string& marquee_fixture();
// The closing's texts as their rows show them at the given frame's step:
// the text from its column, padded with blanks to 80 columns.
std::string padded_row(const FadeFrame& frame);
