// What the terminal shows, forgotten. Freestanding, as the encoder is.
#include "renderer.h"

void reset_view(TerminalView& view, int rows, int columns, ColourMode colours, GlyphSet glyphs, bool bce,
                Dialect dialect) {
    view.bce = bce;
    view.dialect = dialect;
    for (bool& known : view.row_known) known = false;
    view.pen = -1;
    view.cursor_row = view.cursor_column = 0;
    view.rows = rows;
    view.columns = columns;
    view.colours = colours;
    view.glyphs = glyphs;
}
