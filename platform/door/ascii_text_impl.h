// The ASCII picture's work, for any output that takes bytes as a
// std::string does (out += a char or a C string, out.append(bytes,
// count)): the hosted doors' strings (ascii_text.cpp) and TWAD.COM's
// buffer alike.
#pragma once
#include <stddef.h>

#include "../common/cp437.h"
#include "ascii_text.h"

namespace ascii_render {

// At most 79 columns a line: a terminal that wraps at once after the 80th
// would take the carriage return to the next line.
constexpr int LINE_COLUMNS = 79;

// A row as the caller would see it: blanks where nothing shows (a blank, or
// a glyph in its own background's colour), ASCII stand-ins for the rest.
inline void visible_text(const TextScreen& screen, int row, char* text) {
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const Cell& cell = cell_at(screen, row, column);
        bool hidden = cell.glyph == ' ' || cell.glyph == 0 || (cell.attribute & 15) == ((cell.attribute >> 4) & 7);
        text[column - 1] = hidden ? ' ' : char(CP437_TO_ASCII[cell.glyph]);
    }
}

// How much of a row's text is sent: up to its last that shows, at most a line.
inline int sent_length(const char* text) {
    int end = SCREEN_COLUMNS;
    while (end > 0 && text[end - 1] == ' ') --end;
    return end < LINE_COLUMNS ? end : LINE_COLUMNS;
}

// The new text is the old moved one column left, with one new column.
inline bool shifted_left(const char* before, const char* after) {
    return __builtin_memcmp(before + 1, after, SCREEN_COLUMNS - 1) == 0;
}

template <typename Out>
void render_ascii(AsciiView& view, const TextScreen& screen, uint32_t changed_rows, Out& out) {
    if ((changed_rows & ALL_ROWS) == ALL_ROWS) {
        // A new screen: its rows down to the last that shows anything.
        int last = 0;
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            visible_text(screen, row, view.printed[row - 1]);
            if (sent_length(view.printed[row - 1]) > 0) last = row;
        }
        if (view.started) out += "\r\n";
        for (int row = 1; row <= last; ++row) {
            if (row > 1) out += "\r\n";
            out.append(view.printed[row - 1], size_t(sent_length(view.printed[row - 1])));
        }
        view.started = true;
        view.live_row = last;
        return;
    }
    for (uint32_t rows = changed_rows & ALL_ROWS; rows != 0; rows &= rows - 1) {
        int row = __builtin_ctz(rows) + 1;
        char text[SCREEN_COLUMNS];
        visible_text(screen, row, text);
        char* before = view.printed[row - 1];
        if (__builtin_memcmp(text, before, SCREEN_COLUMNS) == 0) continue;
        int length = sent_length(text);
        if (length > 0) {
            if (row == view.live_row && shifted_left(before, text)) {
                out += '\r';
                out.append(text, size_t(LINE_COLUMNS));
            } else {
                if (view.started) out += "\r\n";
                out.append(text, size_t(length));
            }
            view.started = true;
            view.live_row = row;
        }
        // Faded out or scrolled away, what the caller has stays.
        __builtin_memcpy(before, text, SCREEN_COLUMNS);
    }
}

template <typename Out>
void finish_ascii(AsciiView& view, Out& out) {
    if (view.started) out += "\r\n";
    view.started = false;
}

}  // namespace ascii_render
