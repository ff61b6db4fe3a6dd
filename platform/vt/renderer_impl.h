// The encoder's work, for any output that takes bytes as a std::string
// does (out += a char or a C string, out.append(bytes, count)): the hosted
// programs' strings (renderer.cpp) and TWAD.COM's buffer alike, built
// freestanding. Use it through renderer.h, or instantiate it for a buffer
// of one's own.
//
// An output that only ever goes to an ANSI.SYS caller in code page 437
// and 16 colours (TWAD.COM's) says so with `static constexpr bool
// ANSI_SYS_ONLY = true;`: the encoder then takes those settings as known
// and leaves out what other terminals need.
#pragma once
#include "../common/cp437.h"
#include "renderer.h"

namespace vt_render {

template <typename Out, typename = void>
struct Fixed {
    static constexpr bool ANSI_SYS = false;
};
template <typename Out>
struct Fixed<Out, decltype(void(Out::ANSI_SYS_ONLY))> {
    static constexpr bool ANSI_SYS = Out::ANSI_SYS_ONLY;
};

template <typename Out>
Dialect dialect_of(const TerminalView& view) {
    return Fixed<Out>::ANSI_SYS ? Dialect::ANSI_SYS : view.dialect;
}
template <typename Out>
ColourMode colours_of(const TerminalView& view) {
    return Fixed<Out>::ANSI_SYS ? ColourMode::ANSI_16 : view.colours;
}
template <typename Out>
GlyphSet glyphs_of(const TerminalView& view) {
    return Fixed<Out>::ANSI_SYS ? GlyphSet::CP437 : view.glyphs;
}

// DOS colour order to ANSI colour order.
constexpr int ANSI_OF_DOS[8] = {0, 4, 2, 6, 1, 5, 3, 7};

inline bool is_blank(uint8_t glyph) { return glyph == ' ' || glyph == 0; }

// A cell the terminal blanked in its own colours: the attribute stands for
// the default background, which no attribute of the screen looks like.
constexpr Cell DEFAULT_BLANK{' ', 0xFF};

inline uint8_t background_of(uint8_t attribute) { return (attribute >> 4) & 7; }

// Two cells look alike when they show the same glyph in the same colours;
// a blank shows only its background.
inline bool looks_alike(const Cell& a, const Cell& b) {
    if (a.glyph == b.glyph && a.attribute == b.attribute) return true;
    bool a_default = a.attribute == DEFAULT_BLANK.attribute && a.glyph == ' ';
    bool b_default = b.attribute == DEFAULT_BLANK.attribute && b.glyph == ' ';
    if (a_default || b_default) return a_default && b_default;
    if (is_blank(a.glyph) && is_blank(b.glyph)) return background_of(a.attribute) == background_of(b.attribute);
    return a.glyph == b.glyph && a.attribute == b.attribute;
}

// The first cell from `from` (0-based, below `end`) whose bytes differ, or
// `end`: four cells compared at a time, since a frame mostly compares cells
// that are alike.
inline int first_raw_difference(const Cell* a, const Cell* b, int from, int end) {
    while (from + 4 <= end) {
        uint64_t x, y;
        __builtin_memcpy(&x, a + from, sizeof x);
        __builtin_memcpy(&y, b + from, sizeof y);
        if (x != y) break;
        from += 4;
    }
    while (from < end && a[from].glyph == b[from].glyph && a[from].attribute == b[from].attribute) ++from;
    return from;
}

// looks_alike, its usual answers first: the same bytes, or else unlike
// unless both are blanks.
inline bool alike_quickly(const Cell& a, const Cell& b) {
    if (a.glyph == b.glyph && a.attribute == b.attribute) return true;
    return is_blank(a.glyph) && is_blank(b.glyph) && looks_alike(a, b);
}

// Whether at least two cells below `end` look unlike.
inline bool two_unlike(const Cell* a, const Cell* b, int end) {
    int unlike = 0;
    for (int column = first_raw_difference(a, b, 0, end); column < end;
         column = first_raw_difference(a, b, column + 1, end))
        if (!looks_alike(a[column], b[column]) && ++unlike == 2) return true;
    return false;
}

// A number in decimal, as a sequence's parameter.
template <typename Out>
void append_number(Out& out, int value) {
    char digits[12];
    int count = 0;
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do digits[count++] = char('0' + magnitude % 10);
    while ((magnitude /= 10) > 0);
    if (value < 0) out += '-';
    while (count > 0) out += digits[--count];
}

template <typename Out>
void append_pen(Out& out, uint8_t attribute, ColourMode colours, Dialect dialect) {
    int foreground = attribute & 15;
    int background = background_of(attribute);
    out += "\x1b[0;";
    if (attribute & 0x80) out += "5;";
    if (dialect == Dialect::ANSI_SYS) {
        if (foreground >= 8) out += "1;";
        append_number(out, 30 + ANSI_OF_DOS[foreground & 7]);
        out += ';';
        append_number(out, 40 + ANSI_OF_DOS[background]);
    } else if (colours == ColourMode::TRUE_COLOUR) {
        // The foreground and the background as two sequences: mlterm takes
        // no 24-bit background after a 24-bit foreground in one.
        for (int layer = 0; layer < 2; ++layer) {
            const Rgb& rgb = VGA_COLOURS[layer == 0 ? foreground : background];
            out += layer == 0 ? "38;2;" : "m\x1b[48;2;";
            append_number(out, rgb.red);
            out += ';';
            append_number(out, rgb.green);
            out += ';';
            append_number(out, rgb.blue);
        }
    } else if (colours == ColourMode::PALETTE_256) {
        out += "38;5;";
        append_number(out, palette_entry_for(foreground));
        out += ";48;5;";
        append_number(out, palette_entry_for(background));
    } else {
        append_number(out, (foreground < 8 ? 30 : 90) + ANSI_OF_DOS[foreground & 7]);
        out += ';';
        append_number(out, 40 + ANSI_OF_DOS[background]);
    }
    out += 'm';
}

template <typename Out>
void append_move(Out& out, int row, int column) {
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
}


template <typename Out>
void set_pen(TerminalView& view, Out& out, uint8_t attribute) {
    if (view.pen == attribute) return;
    append_pen(out, attribute, colours_of<Out>(view), dialect_of<Out>(view));
    view.pen = attribute;
}

// The shortest move: a carriage return, a move along the row, or a move to
// row and column. ANSI.SYS's callers get no bare carriage return: a telnet
// line wants one followed by LF or NUL, and renderers of ANSI art ignore it.
template <typename Out>
void move_to(TerminalView& view, Out& out, int row, int column) {
    if (view.cursor_row == row && view.cursor_column == column) return;
    if (view.cursor_row == row && column == 1 && dialect_of<Out>(view) == Dialect::VT) {
        out += '\r';
    } else if (view.cursor_row == row && dialect_of<Out>(view) == Dialect::VT) {
        out += "\x1b[";
        append_number(out, column);
        out += 'G';
    } else if (view.cursor_row == row && view.cursor_column >= 1 && column > view.cursor_column) {
        // ANSI.SYS has no move to a column: forward along the row.
        out += "\x1b[";
        append_number(out, column - view.cursor_column);
        out += 'C';
    } else {
        append_move(out, row, column);
    }
    view.cursor_row = row;
    view.cursor_column = column;
}

template <typename Out>
void append_glyph(Out& out, uint8_t glyph, GlyphSet glyphs) {
    if (glyphs == GlyphSet::UTF8 || (glyphs == GlyphSet::CP437 && (glyph < 0x20 || glyph == 0x7F))) {
        append_utf8(out, CP437_TO_UNICODE[glyph]);
    } else if (glyphs == GlyphSet::CP437) {
        out += static_cast<char>(glyph);
    } else {
        int byte = glyphs == GlyphSet::ASCII ? -1
                                             : latin_byte_for(CP437_TO_UNICODE[glyph], glyphs == GlyphSet::LATIN9,
                                                              glyphs == GlyphSet::CP1252);
        out += byte >= 0 ? static_cast<char>(byte) : CP437_TO_ASCII[glyph];
    }
}

template <typename Out>
void put_cell(TerminalView& view, Out& out, int row, int column, const Cell& cell) {
    move_to(view, out, row, column);
    set_pen(view, out, cell.attribute);
    // Code page 437's glyphs for control codes would act as controls.
    if (dialect_of<Out>(view) == Dialect::ANSI_SYS && (cell.glyph < 0x20 || cell.glyph == 0x7F)) {
        out += CP437_TO_ASCII[cell.glyph];
    } else {
        append_glyph(out, cell.glyph, glyphs_of<Out>(view));
    }
    view.cells[row - 1][column - 1] = cell;
    // In the last column the terminal holds the cursor there, waiting to
    // wrap; only a carriage return is sure to bring it back.
    if (column >= view.columns) {
        view.cursor_column = 0;
    } else {
        view.cursor_column = column + 1;
    }
}

// A cell that already looks right can be written again with the pen in
// force instead of moving past it: a blank on the pen's background, or the
// pen's own colours.
inline bool can_write_over(const TerminalView& view, const Cell& wanted) {
    if (view.pen < 0) return false;
    if (is_blank(wanted.glyph)) return background_of(wanted.attribute) == background_of(uint8_t(view.pen));
    return wanted.attribute == view.pen;
}

// Moving the cursor costs at least this many bytes, so shorter gaps
// between changed cells are cheaper written out.
constexpr int LONGEST_GAP_WRITTEN = 5;

// Writes the unchanged cells between the cursor and column when that is
// shorter than moving; false when it is not possible.
template <typename Out>
bool write_gap(TerminalView& view, Out& out, const TextScreen& screen, int row, int column) {
    int gap = column - view.cursor_column;
    if (view.cursor_row != row || view.cursor_column < 1 || gap <= 0 || gap > LONGEST_GAP_WRITTEN) return false;
    for (int c = view.cursor_column; c < column; ++c)
        if (!can_write_over(view, cell_at(screen, row, c))) return false;
    for (int c = view.cursor_column; c < column; ++c) {
        Cell cell = cell_at(screen, row, c);
        if (is_blank(cell.glyph)) cell.attribute = uint8_t(view.pen);
        put_cell(view, out, row, c, cell);
    }
    return true;
}

// A row whose new content is its shown content moved one column left (a
// marquee step) is cheaper shifted by the terminal: delete the row's first
// cell, and only the new last cell is left to write. The shown model must
// be certain: the whole row known and the terminal at least 80 wide, so
// that the deletion moves exactly these cells.
template <typename Out>
bool shift_row_left(TerminalView& view, Out& out, const TextScreen& screen, int row) {
    // ANSI.SYS deletes no characters.
    if (dialect_of<Out>(view) != Dialect::VT) return false;
    if (!view.row_known[row - 1] || view.columns < SCREEN_COLUMNS || view.pen < 0) return false;
    Cell (&shown)[SCREEN_COLUMNS] = view.cells[row - 1];
    const Cell* wanted = screen.cells[row - 1];
    // Exactly the shown cells moved left, as a marquee step is; otherwise
    // cell by cell as they look.
    if (__builtin_memcmp(&shown[1], &wanted[0], (SCREEN_COLUMNS - 1) * sizeof(Cell)) != 0)
        for (int column = 1; column < SCREEN_COLUMNS; ++column)
            if (!looks_alike(shown[column], wanted[column - 1])) return false;
    if (!two_unlike(shown, wanted, SCREEN_COLUMNS - 1)) return false;  // a plain rewrite costs as little
    move_to(view, out, row, 1);
    out += "\x1b[P";
    for (int column = 0; column < SCREEN_COLUMNS - 1; ++column) shown[column] = shown[column + 1];
    // The terminal fills the freed cell with the pen's background, or with
    // its own where it does not erase in the background colour.
    shown[SCREEN_COLUMNS - 1] = view.bce ? Cell{' ', uint8_t(view.pen)} : DEFAULT_BLANK;
    return true;
}

// A glyph that goes out as the one byte it is in every glyph set: printable
// ASCII, or code page 437's own above it where that is the set.
inline bool plain_byte(uint8_t glyph, GlyphSet glyphs) {
    return (glyph >= 0x20 && glyph < 0x7F) || (glyphs == GlyphSet::CP437 && glyph >= 0x80);
}

// From `column` on, the cells that are written next to each other with no
// move and no pen between them (the pen's own colours, plain glyphs, the
// cursor right there, short of the last column, where the cursor waits to
// wrap) go out in one piece, as put_cell would write them one by one. A
// cell of a known row (seen) that is alike needs no writing: it ends the
// run unless a change follows closer than a move would cost, as write_gap
// has it (a scrolled row is mostly changes with short gaps). Returns the
// column after the run.
template <typename Out>
int put_plain_run(TerminalView& view, Out& out, int row, int column, const Cell* wanted, const Cell* seen,
                  int last_column) {
    if (view.cursor_row != row || view.cursor_column != column || view.pen < 0) return column;
    const int pen = view.pen;
    const int start = column;
    int end = last_column < view.columns ? last_column : view.columns - 1;
    for (; column <= end; ++column) {
        const Cell& cell = wanted[column - 1];
        if (cell.attribute != pen || !plain_byte(cell.glyph, glyphs_of<Out>(view))) break;
        if (seen != nullptr && alike_quickly(seen[column - 1], cell)) {
            // Alike cells go out only as a gap before a change that comes
            // sooner than a move would cost.
            int next = column;  // the cell after this one, from 0
            while (next < end && next - (column - 1) <= LONGEST_GAP_WRITTEN && alike_quickly(seen[next], wanted[next]))
                ++next;
            if (next >= end || next - (column - 1) > LONGEST_GAP_WRITTEN) break;
        }
    }
    int count = column - start;
    if (count == 0) return column;
    char bytes[SCREEN_COLUMNS];
    for (int i = 0; i < count; ++i) bytes[i] = char(wanted[start - 1 + i].glyph);
    __builtin_memcpy(&view.cells[row - 1][start - 1], &wanted[start - 1], size_t(count) * sizeof(Cell));
    view.cursor_column = column;
    out.append(bytes, size_t(count));
    return column;
}

// Clears the whole terminal, outside the canvas too, in the attribute's
// background; a terminal without background colour erase clears in its own
// colours instead, and the canvas is then painted.
template <typename Out>
void clear_terminal(TerminalView& view, Out& out, uint8_t attribute) {
    set_pen(view, out, attribute);
    out += "\x1b[H\x1b[2J";
    view.cursor_row = view.cursor_column = 1;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        view.row_known[row] = true;
        for (Cell& cell : view.cells[row]) cell = view.bce ? Cell{' ', attribute} : DEFAULT_BLANK;
    }
}

// The attribute a whole new screen is cleared in: its top-left blank's, as
// the console's clear left it.
inline uint8_t clearing_attribute(const TextScreen& screen) {
    const Cell& first = screen.cells[0][0];
    return is_blank(first.glyph) ? first.attribute : 0;
}

template <typename Out>
void render_rows(TerminalView& view, const TextScreen& screen, uint32_t changed_rows, Out& out) {
    // A whole new screen starts from the terminal's own clear.
    if ((changed_rows & ALL_ROWS) == ALL_ROWS) clear_terminal(view, out, clearing_attribute(screen));
    int last_row = view.rows < SCREEN_ROWS ? view.rows : SCREEN_ROWS;
    int last_column = view.columns < SCREEN_COLUMNS ? view.columns : SCREEN_COLUMNS;
    for (uint32_t rows = changed_rows & ALL_ROWS; rows != 0; rows &= rows - 1) {
        int row = __builtin_ctz(rows) + 1;
        if (row > last_row) break;
        bool known = view.row_known[row - 1];
        // A row written again as it was (a blank step of the marquee).
        if (known && __builtin_memcmp(view.cells[row - 1], screen.cells[row - 1], sizeof view.cells[row - 1]) == 0)
            continue;
        shift_row_left(view, out, screen, row);
        const Cell* wanted = screen.cells[row - 1];
        const Cell* seen = view.cells[row - 1];
        for (int column = 1; column <= last_column; ++column) {
            if (known) {
                column = first_raw_difference(seen, wanted, column - 1, last_column) + 1;
                if (column > last_column) break;
                if (looks_alike(seen[column - 1], wanted[column - 1])) continue;
            }
            write_gap(view, out, screen, row, column);
            put_cell(view, out, row, column, wanted[column - 1]);
            column = put_plain_run(view, out, row, column + 1, wanted, known ? seen : nullptr, last_column) - 1;
        }
        view.row_known[row - 1] = true;
    }
}

}  // namespace vt_render
