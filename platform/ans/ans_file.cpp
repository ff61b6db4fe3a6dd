// TWAD.ANS: the title screen, with the marquee's first 80 columns on row 21,
// as an ANSI display file with its SAUCE record, for the places on a board
// that only show files (a logon screen, a bulletin, a file area's preview).
// A backend of its own: the advertisement runs on a clock that jumps to
// whatever the idle asks, and the screen it draws goes out through the
// door's ANSI.SYS encoder once row 21 holds the message's first 80
// characters.
//
// usage: twad-ans OUTPUT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../../advert/advert.h"
#include "../../advert/texts.h"
#include "../../console/run.h"
#include "../vt/renderer.h"
#include "sauce.h"

namespace {

const char* output_path = nullptr;
int32_t clock_hundredths = 12 * 360000;  // noon, far from midnight

// The rows the picture takes: the title's, down to its lower rule.
constexpr int PICTURE_ROWS = MARQUEE_ROW + 1;

bool marquee_fills_its_row(const TextScreen& screen) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column)
        if (screen.cells[MARQUEE_ROW - 1][column].glyph != uint8_t(MARQUEE_MESSAGE.bytes[column])) return false;
    return true;
}

[[noreturn]] void write_picture(const TextScreen& screen) {
    TerminalView view;
    reset_view(view, SCREEN_ROWS, SCREEN_COLUMNS, ColourMode::ANSI_16, GlyphSet::CP437, true, Dialect::ANSI_SYS);
    std::string art;
    render_rows(view, screen, ALL_ROWS, art);
    // The colours back to the terminal's own and the cursor below the
    // picture, for whatever the board shows next.
    art += "\x1b[0m";
    append_move(art, PICTURE_ROWS + 1, 1);
    SauceFields fields{"The " BOARD_NAME_TEXT " BBS", AUTHOR_HANDLE_TEXT, GROUP_TAG_TEXT, "19960601",
                       SCREEN_COLUMNS, PICTURE_ROWS, "IBM VGA"};
    std::string file = with_sauce(art, fields);
    FILE* out = std::fopen(output_path, "wb");
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "twad-ans: cannot write %s\n", output_path);
        std::exit(1);
    }
    std::exit(0);
}

}  // namespace

extern "C" {

uint16_t platform_start() { return 0; }
void platform_take_screen() {}
void platform_show(const TextScreen& screen, uint32_t) {
    if (marquee_fills_its_row(screen)) write_picture(screen);
}
void platform_release_screen(const TextScreen&, const CursorPlace*) {}
bool platform_enhanced_keyboard() { return false; }
bool platform_take_key(KeyEntry*, bool) { return false; }
int platform_read_input_byte() { return -1; }
DosTime platform_time_of_day() { return dos_time_of(clock_hundredths); }
void platform_idle(int32_t until) {
    if (hundredths_until(clock_hundredths, until) > 0) clock_hundredths = until % HUNDREDTHS_PER_DAY;
}
bool platform_break_check() { return true; }
void platform_set_break_check(bool) {}
bool platform_redirected(int) { return false; }
void platform_place_report(const TextScreen&, CursorPlace) {}
void platform_put_char(uint8_t character) { std::fputc(character, stderr); }
void platform_key_wait() {}
uint32_t platform_code_location(const void*) { return 0; }
[[noreturn]] void platform_exit(uint8_t status) {
    std::fprintf(stderr, "twad-ans: the run ended (status %d) before the marquee filled row %d\n", status, MARQUEE_ROW);
    std::exit(1);
}

}  // extern "C"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: twad-ans OUTPUT\n");
        return 2;
    }
    output_path = argv[1];
    start_run(run_advert);
}
