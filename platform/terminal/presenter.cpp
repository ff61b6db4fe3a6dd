#include "presenter.h"

#include "keyboard_input.h"
#include "terminal_state.h"
#include "tty.h"

namespace {

// Writes this large are wrapped in synchronized output, so that a
// terminal that knows it shows them at once.
constexpr size_t LARGE_WRITE = 1024;

void forget_view(ColourMode colours, GlyphSet glyphs, bool bce) {
    int rows, columns;
    query_size(&rows, &columns);
    reset_view(terminal.view, rows, columns, colours, glyphs, bce);
}

// The whole terminal again from the model, at its new size: a resize or a
// resume leaves nothing known of what it shows.
void repaint() {
    TerminalView& view = terminal.view;
    forget_view(view.colours, view.glyphs, view.bce);
    terminal.out += "\x1b[?25l";
    render_rows(view, terminal.model, ALL_ROWS, terminal.out);
}

// What was drawn may have moved the picture's last row: a stop leaves the
// cursor below it.
void note_move_on_stop() {
    int below = last_drawn_row(terminal.model) + 1;
    std::string move;
    append_move(move, below < terminal.view.rows ? below : terminal.view.rows, 1);
    set_move_on_stop(move);
}

void write_presented() {
    if (terminal.out.empty()) return;
    if (terminal.model_known) note_move_on_stop();
    flush_output();
}

// At the end the terminal gets its own colours back wherever nothing is
// drawn: below the last row that shows anything, and right of the canvas.
void give_back_the_blank_rest(const TextScreen& screen) {
    const TerminalView& view = terminal.view;
    std::string& out = terminal.out;
    int last = last_drawn_row(screen);
    if (last > view.rows) last = view.rows;
    out += "\x1b[0m";
    if (view.columns > SCREEN_COLUMNS)
        for (int row = 1; row <= last; ++row) {
            append_move(out, row, SCREEN_COLUMNS + 1);
            out += "\x1b[K";
        }
    if (last < view.rows) {
        append_move(out, last + 1, 1);
        out += "\x1b[J";
    }
}

}  // namespace

void start_presenting(ColourMode colours, GlyphSet glyphs, bool bce) { forget_view(colours, glyphs, bce); }

void hide_cursor_mark() { terminal.out += "\x1b[?25l"; }

void present_rows(const TextScreen& screen, uint32_t changed_rows) {
    for (int row = 0; row < SCREEN_ROWS; ++row)
        if (changed_rows & (1u << row))
            for (int column = 0; column < SCREEN_COLUMNS; ++column)
                terminal.model.cells[row][column] = screen.cells[row][column];
    terminal.model_known = true;
    if (repaint_asked()) {
        repaint();
    } else {
        render_rows(terminal.view, terminal.model, changed_rows, terminal.out);
    }
    // Keys dropped from the full buffer ring the bell, as the BIOS beeps:
    // once a frame at most.
    if (keys_were_dropped()) terminal.out += '\a';
    write_presented();
}

void repaint_if_asked() {
    if (terminal.model_known && repaint_asked()) repaint();
    write_presented();
}

void present_report_place(const TextScreen& screen, CursorPlace place) {
    repaint_if_asked();
    append_move(terminal.out, place.row, place.column);
    append_pen(terminal.out, screen.current_attribute, terminal.view.colours);
    flush_output();
}

void present_release(const TextScreen& screen, const CursorPlace* cursor) {
    std::string& out = terminal.out;
    if (cursor != nullptr) {
        if (terminal.model_known && repaint_asked()) repaint();
        give_back_the_blank_rest(screen);
        int row = cursor->row < terminal.view.rows ? cursor->row : terminal.view.rows;
        int column = cursor->column < terminal.view.columns ? cursor->column : terminal.view.columns;
        std::string move;
        append_move(move, row, column);
        out += move;
        // A signal before the screen counts as given back leaves the
        // cursor where this leaves it.
        set_move_on_stop(move);
    } else {
        // After a report the terminal shows the report, not the model: the
        // rest below it gets the terminal's colours.
        out += "\x1b[0m\x1b[J";
    }
    out += SHOW_TERMINAL_AGAIN;
    // The screen counts as taken until the cursor mark is shown again.
    flush_output();
    set_screen_taken(false);
}

// In place, within the room reserved at start: a run allocates nothing.
void flush_output() {
    std::string& out = terminal.out;
    if (out.empty()) return;
    if (out.size() >= LARGE_WRITE) {
        out.insert(0, "\x1b[?2026h");
        out += "\x1b[?2026l";
    }
    write_all(out.data(), out.size());
    out.clear();
}
