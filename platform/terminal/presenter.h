// Presenting: brings the terminal from what it shows (the view) to what the
// console showed it (the model), each time in one write, and gives the
// terminal its own colours back where the picture ends.
#pragma once
#include <cstdint>

#include "../../console/platform.h"
#include "../vt/terminal_kind.h"

struct TextScreen;

// Forgets what the terminal shows and learns its size and kind.
void start_presenting(ColourMode colours, GlyphSet glyphs, bool bce);

// The cursor mark goes with the next write.
void hide_cursor_mark();
// The changed rows of screen, now.
void present_rows(const TextScreen& screen, uint32_t changed_rows);
// After a resize or a resume: the whole picture again, now. A frame's rows
// do it themselves.
void repaint_if_asked();
// A report starts at place in the screen's colours.
void present_report_place(const TextScreen& screen, CursorPlace place);
// The end: the rest in the terminal's colours, the cursor mark at cursor
// (or left after the report when null) and shown.
void present_release(const TextScreen& screen, const CursorPlace* cursor);
// Writes what is still gathered.
void flush_output();
