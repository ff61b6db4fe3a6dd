// The picture for a caller whose terminal takes no escape sequences: no
// escape byte at all, only text, carriage returns and line ends. A whole
// new screen is its rows as lines of text; a row that moves one column
// left (the marquee) is redrawn over itself after a carriage return; any
// other new text on a row goes on a line of its own, once, however its
// colour fades. Pure and freestanding: the screen model in, bytes out
// (ascii_text_impl.h for any output, as TWAD.COM's).
#pragma once
#include <stdint.h>

#include "../../console/platform.h"

struct AsciiView {
    char printed[SCREEN_ROWS][SCREEN_COLUMNS] = {};  // each row's visible text as last sent
    int live_row = 0;                                // the row on the caller's current line
    bool started = false;
};

#if __STDC_HOSTED__
#include <string>
void render_ascii(AsciiView& view, const TextScreen& screen, uint32_t changed_rows, std::string& out);
// The end of the run: the caller's next line starts below the text.
void finish_ascii(AsciiView& view, std::string& out);
#endif
