// Brings the terminal from what it shows to what the screen model holds,
// as escape sequences: only the cells that look different, the canvas at
// the terminal's top-left, nothing outside the terminal's size.
#pragma once
#include <stdint.h>

#include "../../console/platform.h"
#include "terminal_kind.h"

// The sequences a terminal takes: a VT family terminal's, or only those of
// DOS's ANSI.SYS (cursor position, erase, SGR 0, 1, 5, 7, 30-37 and 40-47),
// the set BBS terminal programs are built to, in code page 437 bytes.
enum class Dialect { VT, ANSI_SYS };

struct TerminalView {  // what the terminal shows, as far as it is known
    Cell cells[SCREEN_ROWS][SCREEN_COLUMNS];
    bool row_known[SCREEN_ROWS];
    int pen;            // attribute in force, -1 when unknown
    int cursor_row;     // 0 when unknown
    int cursor_column;  // 0 when unknown (also after the last column)
    int rows, columns;  // the terminal's size
    ColourMode colours;
    GlyphSet glyphs;
    bool bce;  // erasing fills with the pen's background, not the terminal's own
    Dialect dialect;
};

// Forgets what the terminal shows, as after a resize or a resume.
void reset_view(TerminalView& view, int rows, int columns, ColourMode colours = ColourMode::ANSI_16,
                GlyphSet glyphs = GlyphSet::UTF8, bool bce = true, Dialect dialect = Dialect::VT);

#if __STDC_HOSTED__
#include <string>
// Appends to out what makes the changed rows of screen visible; when every
// row changed, the terminal is cleared first. (renderer_impl.h has the
// same for any output.)
void render_rows(TerminalView& view, const TextScreen& screen, uint32_t changed_rows, std::string& out);

// The SGR sequence for a DOS attribute: its colours on their background.
// In ANSI.SYS's set a bright foreground is bold (1) with 30-37.
void append_pen(std::string& out, uint8_t attribute, ColourMode colours, Dialect dialect = Dialect::VT);
void append_move(std::string& out, int row, int column);
#endif
