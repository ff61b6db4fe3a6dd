// What libvterm shows after a byte stream, as a BBS terminal shows it: bold
// with colours 30-37 is the bright colour. Prints "cursor ROW COLUMN", then
// a line a row of "code,foreground,background" cells (palette indices, -1
// for the terminal's default).
//
// usage: vterm_dump FILE ROWS COLUMNS   (the file in UTF-8)
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: vterm_dump FILE ROWS COLUMNS\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    int rows = std::atoi(argv[2]), columns = std::atoi(argv[3]);
    VTerm* vt = vterm_new(rows, columns);
    vterm_set_utf8(vt, 1);
    VTermState* state = vterm_obtain_state(vt);
    vterm_state_set_bold_highbright(state, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    std::string text = bytes.str();
    vterm_input_write(vt, text.data(), text.size());
    VTermPos cursor;
    vterm_state_get_cursorpos(state, &cursor);
    std::printf("cursor %d %d\n", cursor.row + 1, cursor.col + 1);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            VTermScreenCell cell;
            vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
            int colours[2] = {-1, -1};
            VTermColor* sides[2] = {&cell.fg, &cell.bg};
            for (int side = 0; side < 2; ++side) {
                VTermColor* colour = sides[side];
                bool is_default = side == 0 ? VTERM_COLOR_IS_DEFAULT_FG(colour) : VTERM_COLOR_IS_DEFAULT_BG(colour);
                if (!is_default && VTERM_COLOR_IS_INDEXED(colour)) colours[side] = colour->indexed.idx;
            }
            // Bold lights the foreground up, as on a PC.
            if (cell.attrs.bold && colours[0] >= 0 && colours[0] < 8) colours[0] += 8;
            std::printf("%s%u,%d,%d", column ? " " : "", cell.chars[0] ? cell.chars[0] : 32u, colours[0], colours[1]);
        }
        std::printf("\n");
    }
    vterm_free(vt);
}
