/*
 * Runs bytes through a libvterm terminal and reads back the cells and cursor it then shows. Fed
 * bytes go to libvterm's parser, which updates its screen and calls the functions set in the
 * constructor; these keep the cursor's visibility and gather the terminal's answers. Callers count
 * rows and columns from 1, libvterm from 0, and the shift is made where cells and the cursor are
 * read.
 */
#include "libvterm_reader.h"

#include <vterm.h>

#include "../../platform/common/cp437.h"

namespace {

// The default is tested first, since libvterm marks it by a flag beside the colour's own type. The
// 1000 keeps RGB clear of the indices 0 to 255: red 255, green 0, blue 0 gives 1000 + 0xFF0000 =
// 16712680.
int palette_index(VTermColor colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return 1000 + (colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue);
}

int termprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) *static_cast<bool*>(user) = value->boolean;
    return 1;
}

VTermScreenCallbacks callbacks() {
    VTermScreenCallbacks cb{};
    cb.settermprop = termprop;
    return cb;
}

// libvterm keeps the pointer and does not copy the table, so the table must outlive each reader.
const VTermScreenCallbacks CALLBACKS = callbacks();

}  // namespace

LibvtermReader::LibvtermReader(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // Set before the reset, so that what the reset reports reaches them. libvterm holds the
    // address of a member here, and of another below, so a reader must stay where it was built.
    vterm_screen_set_callbacks(screen_, &CALLBACKS, &cursor_visible_);
    vterm_screen_reset(screen_, 1);
    vterm_output_set_callback(
        vt_, [](const char* bytes, size_t length, void* answers) { static_cast<std::string*>(answers)->append(bytes, length); },
        &answers_);
}

// The swap leaves the member empty, so that no answer is handed out twice.
std::string LibvtermReader::take_answers() {
    std::string answers;
    answers.swap(answers_);
    return answers;
}

LibvtermReader::~LibvtermReader() { vterm_free(vt_); }

void LibvtermReader::feed(const char* bytes, size_t size) { vterm_input_write(vt_, bytes, size); }

void LibvtermReader::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(vt_, rows, columns);
}

ShownCell LibvtermReader::cell(int row, int column) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    // An erased cell holds 0 and a written blank holds a space; both read as a space and so
    // compare equal. Of a glyph with combining marks the first code point is kept.
    uint32_t glyph = c.chars[0] == 0 ? ' ' : c.chars[0];
    return ShownCell{glyph, palette_index(c.fg, true), palette_index(c.bg, false)};
}

std::string LibvtermReader::row_text(int row) const {
    std::string text;
    for (int column = 1; column <= 80; ++column) append_utf8(text, cell(row, column).glyph);
    return text;
}

int LibvtermReader::cursor_row() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int LibvtermReader::cursor_column() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

ScreenState LibvtermReader::screen() const {
    ScreenState state;
    for (int row = 1; row <= rows_; ++row) {
        std::vector<ShownCell> cells;
        for (int column = 1; column <= columns_; ++column) cells.push_back(cell(row, column));
        state.cells.push_back(cells);
    }
    state.cursor_row = cursor_row();
    state.cursor_column = cursor_column();
    return state;
}

ScreenState libvterm_screen_of(const std::string& output, int rows, int columns) {
    LibvtermReader terminal(rows, columns);
    terminal.feed(output);
    return terminal.screen();
}
