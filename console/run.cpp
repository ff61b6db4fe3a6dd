#include "run.h"

#include "byte_string.h"
#include "console_state.h"
#include "platform.h"

ConsoleState console;

namespace {

const char* failure_text(FailureCode code) {
    switch (code) {
        case ILLEGAL_FUNCTION_CALL: return "Illegal function call";
        case OUT_OF_STRING_SPACE: return "Out of string space";
        case REQUIRES_DOS_2_10: return "Requires DOS 2.10 or later";
        case OUT_OF_MEMORY: return "Out of memory";
        default: return "Internal error";
    }
}

void write_report(const char* text) {
    while (*text != '\0') platform_put_char(static_cast<uint8_t>(*text++));
}

void write_line_end() {
    platform_put_char(13);
    platform_put_char(10);
}

void write_hex4(uint16_t value) {
    const char* digits = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) platform_put_char(digits[(value >> shift) & 0xF]);
}

// The screen's cursor as the terminal's cursor mark can show it: past the
// right edge shows as the last column.
CursorPlace cursor_place() {
    const TextScreen& screen = console.screen;
    int16_t column = screen.cursor_column > SCREEN_COLUMNS ? int16_t(SCREEN_COLUMNS) : screen.cursor_column;
    return CursorPlace{screen.cursor_row, column};
}

// Where the cursor waits at the end, on every platform: where the
// sequence left it, or, when that is inside the picture (redirected input
// that ended in the marquee), at the start of the first row below it, so
// that the prompt never writes over the picture.
CursorPlace end_place() {
    CursorPlace place = cursor_place();
    int first_blank = last_drawn_row(console.screen);  // 0-based
    if (place.row <= first_blank && first_blank < SCREEN_ROWS) place = CursorPlace{int16_t(first_blank + 1), 1};
    return place;
}

// A report on the screen starts at the screen's cursor.
void place_report() {
    show_changes();
    if (console.stdout_redirected || !console.screen_used) return;
    console.report_on_screen = true;
    platform_place_report(console.screen, cursor_place());
}

}  // namespace

void start_run(Sequence sequence) {
    FailureCode failure = platform_start();
    if (failure != 0) fail_run(failure);
    __builtin_memset(&console, 0, sizeof console);
    console.enhanced_keyboard = platform_enhanced_keyboard();
    reset_screen(console.screen);
    console.stdin_redirected = platform_redirected(0);
    console.stdout_redirected = platform_redirected(1);
    console.saved_break_check = platform_break_check();
    platform_set_break_check(false);
    console.break_check_changed = true;
    prepare_string_space();
    sequence();
    end_run();
}

// A run that reported a failure ends with status 1, so that whoever ran it
// can tell; a normal run with 0.
void end_run() {
    show_changes();
    if (console.screen_used) {
        CursorPlace place = end_place();
        platform_release_screen(console.screen, console.report_on_screen ? nullptr : &place);
    }
    if (console.break_check_changed) platform_set_break_check(console.saved_break_check);
    platform_exit(console.failing ? 1 : 0);
}

void fail_run(FailureCode code, const void* resume_address) {
    // Start-up failures come before the program's storage is set up, so
    // their path touches none of it.
    if (code >= FIRST_STARTUP_FAILURE) {
        write_line_end();
        write_report(failure_text(code));
        write_line_end();
        platform_exit(1);
    }
    if (console.failing) end_run();
    console.failing = true;
    uint32_t location = platform_code_location(resume_address);
    place_report();
    write_line_end();
    write_report(failure_text(code));
    write_report(" in ");
    write_report("module ");
    write_report(MODULE_NAME);
    write_report(" at address ");
    write_hex4(static_cast<uint16_t>(location >> 16));
    platform_put_char(':');
    write_hex4(static_cast<uint16_t>(location));
    write_line_end();
    if (!console.stdin_redirected && !console.stdout_redirected) {
        write_line_end();
        write_report("Hit any key to return to system");
        platform_key_wait();
        write_line_end();
    }
    end_run();
}
