#include "presenter.h"

#include "../common/host_clock.h"
#include "../common/posix_output_queue.h"

#include "keyboard_input.h"
#include "terminal_state.h"
#include "tty.h"

namespace {

// Writes this large are wrapped in synchronized output, so that a
// terminal that knows it shows them at once.
constexpr size_t LARGE_WRITE = 1024;

// A frame's write, with the question where the pacing wants to know, while
// keys are read (the answer comes among them).
void flush_paced() {
    ReplyPacing& pacing = terminal.pacing;
    if (!pacing.asking) return flush_output();
    bool reading = keys_wanted() || terminal.reading == Reading::NOT_YET;
    Asked asked = reading ? ask_in(pacing, monotonic_ns(), terminal.out) : Asked::NOT;
    size_t size = terminal.out.size();
    flush_output();
    note_written(pacing, monotonic_ns(), size, asked);
}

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

// A stop leaves the cursor below the picture's last row: worked out again
// when a row at or below that row changed, or the terminal's size did.
void note_move_on_stop(uint32_t changed_rows) {
    int last = terminal.last_drawn_row;
    bool may_have_moved = last == 0 || (changed_rows >> (last - 1)) != 0;
    if (may_have_moved) last = last_drawn_row(terminal.model);
    if (last == terminal.last_drawn_row && terminal.view.rows == terminal.rows_at_move) return;
    terminal.last_drawn_row = last;
    terminal.rows_at_move = terminal.view.rows;
    int below = last + 1;
    std::string move;
    append_move(move, below < terminal.view.rows ? below : terminal.view.rows, 1);
    set_move_on_stop(move);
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
    for (uint32_t rows = changed_rows & ALL_ROWS; rows != 0; rows &= rows - 1) {
        int row = __builtin_ctz(rows);
        __builtin_memcpy(terminal.model.cells[row], screen.cells[row], sizeof screen.cells[row]);
    }
    terminal.model_known = true;
    // A terminal not yet shown the last frame (its answer is late, or a
    // serial line still holds it): this one waits, and the next carries
    // every change since.
    terminal.pending_rows |= changed_rows & ALL_ROWS;
    // A repaint asked for goes out now; the flag is looked at, not taken.
    if (!terminal.repaint_wanted &&
        (!frame_may_go(terminal.pacing, monotonic_ns()) ||
         (queue_worth_asking(terminal.pacing) && bytes_queued(terminal.screen_fd, terminal.queue_query) > 0)))
        return;
    changed_rows = terminal.pending_rows;
    terminal.pending_rows = 0;
    // A resize or a resume asks for a repaint; however many came since the
    // last frame, the frame repaints once.
    if (repaint_asked()) {
        repaint();
        changed_rows = ALL_ROWS;
    } else {
        render_rows(terminal.view, terminal.model, changed_rows, terminal.out);
    }
    // Keys dropped from the full buffer ring the bell, as the BIOS beeps:
    // once a frame at most.
    if (keys_were_dropped()) terminal.out += '\a';
    note_move_on_stop(changed_rows);
    flush_paced();
}

void repaint_if_asked() {
    if (!terminal.model_known || !repaint_asked()) return;
    repaint();
    note_move_on_stop(ALL_ROWS);
    flush_output();
}

namespace {

// Rows held back for a slow line, before anything else is written.
void present_pending() {
    if (terminal.pending_rows == 0) return;
    render_rows(terminal.view, terminal.model, terminal.pending_rows, terminal.out);
    note_move_on_stop(terminal.pending_rows);
    terminal.pending_rows = 0;
}

}  // namespace

void present_report_place(const TextScreen& screen, CursorPlace place) {
    present_pending();
    repaint_if_asked();
    append_move(terminal.out, place.row, place.column);
    append_pen(terminal.out, screen.current_attribute, terminal.view.colours);
    flush_output();
}

void present_release(const TextScreen& screen, const CursorPlace* cursor) {
    present_pending();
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
    take_the_last_answer();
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
