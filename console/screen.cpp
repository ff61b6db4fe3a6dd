// The console's screen operations: the rules applied to the one screen,
// whose changed rows gather until the next show.
#include "console_state.h"
#include "platform.h"
#include "run.h"

namespace {

TextScreen& taken_screen() {
    if (!console.screen_used) {
        console.screen_used = true;
        platform_take_screen();
    }
    return console.screen;
}

}  // namespace

void show_changes() {
    if (console.screen.changed_rows == 0) return;
    platform_show(console.screen, console.screen.changed_rows);
    console.screen.changed_rows = 0;
}

void clear_screen() {
    clear_screen(taken_screen());
}

void set_foreground(int16_t colour) {
    if (!set_foreground(taken_screen(), colour)) fail_run(ILLEGAL_FUNCTION_CALL, CALLER_ADDRESS());
}

void locate(int16_t row, int16_t column) {
    if (!locate(taken_screen(), row, column)) fail_run(ILLEGAL_FUNCTION_CALL, CALLER_ADDRESS());
}

void print_text(ByteView text) {
    write_text(taken_screen(), text);
}

void print_line(ByteView text) {
    TextScreen& screen = taken_screen();
    write_text(screen, text);
    line_end(screen);
}
