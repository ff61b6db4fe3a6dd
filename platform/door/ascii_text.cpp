#include "ascii_text.h"

#include "../common/cp437.h"

namespace {

// At most 79 columns a line: a terminal that wraps at once after the 80th
// would take the carriage return to the next line.
constexpr size_t LINE_COLUMNS = 79;

// A row as the caller would see it: blanks where nothing shows (a blank, or
// a glyph in its own background's colour), ASCII stand-ins for the rest.
std::string visible_text(const TextScreen& screen, int row) {
    std::string text;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const Cell& cell = cell_at(screen, row, column);
        bool hidden = cell.glyph == ' ' || cell.glyph == 0 || (cell.attribute & 15) == ((cell.attribute >> 4) & 7);
        text += hidden ? ' ' : CP437_TO_ASCII[cell.glyph];
    }
    return text;
}

std::string trimmed(const std::string& text) {
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1 < LINE_COLUMNS ? end + 1 : LINE_COLUMNS);
}

// The new text is the old moved one column left, with one new column.
bool shifted_left(const std::string& before, const std::string& after) {
    return before.compare(1, SCREEN_COLUMNS - 1, after, 0, SCREEN_COLUMNS - 1) == 0;
}

}  // namespace

void render_ascii(AsciiView& view, const TextScreen& screen, uint32_t changed_rows, std::string& out) {
    if ((changed_rows & ALL_ROWS) == ALL_ROWS) {
        // A new screen: its rows down to the last that shows anything.
        int last = 0;
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            view.printed[row - 1] = visible_text(screen, row);
            if (!trimmed(view.printed[row - 1]).empty()) last = row;
        }
        if (view.started) out += "\r\n";
        for (int row = 1; row <= last; ++row) {
            if (row > 1) out += "\r\n";
            out += trimmed(view.printed[row - 1]);
        }
        view.started = true;
        view.live_row = last;
        return;
    }
    for (uint32_t rows = changed_rows & ALL_ROWS; rows != 0; rows &= rows - 1) {
        int row = __builtin_ctz(rows) + 1;
        std::string text = visible_text(screen, row);
        std::string& before = view.printed[row - 1];
        if (text == before) continue;
        if (trimmed(text).empty()) {
            // Faded out or scrolled away: what the caller has stays.
            before = text;
            continue;
        }
        if (row == view.live_row && shifted_left(before, text)) {
            out += '\r';
            out += text.substr(0, LINE_COLUMNS);
        } else {
            out += view.started ? "\r\n" : "";
            out += trimmed(text);
        }
        view.started = true;
        view.live_row = row;
        before = text;
    }
}

void finish_ascii(AsciiView& view, std::string& out) {
    if (view.started) out += "\r\n";
    view.started = false;
}
