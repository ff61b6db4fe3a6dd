#include "run.h"

#include "input.h"
#include "platform.h"
#include "screen.h"

[[noreturn]] void run_advert();

bool stdin_redirected;
bool stdout_redirected;

namespace {

bool saved_break_check;
bool break_check_changed;
bool failing;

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

}  // namespace

bool is_redirected(uint16_t device_info) {
    bool character_device = (device_info & 0x80) != 0;
    bool console = (device_info & 0x03) != 0;
    return !character_device || !console;
}

void start_run() {
    // Nothing of the program's own storage is touched until the platform
    // has found it there: a start-up failure reports without it.
    FailureCode failure = platform_start();
    if (failure != 0) fail_run(failure);
    failing = false;
    break_check_changed = false;
    console_screen_used = false;
    ENHANCED_KEYBOARD = platform_enhanced_keyboard();
    reset_screen(console_screen);
    stdin_redirected = is_redirected(platform_device_info(0));
    stdout_redirected = is_redirected(platform_device_info(1));
    saved_break_check = platform_break_check();
    platform_set_break_check(false);
    break_check_changed = true;
    prepare_string_space();
    run_advert();
}

void end_run() {
    if (console_screen_used)
        platform_release_screen(console_screen.cursor_row, console_screen.cursor_column);
    if (break_check_changed) platform_set_break_check(saved_break_check);
    platform_exit(0);
}

void fail_run(FailureCode code, const void* resume_address) {
    if (code >= FIRST_STARTUP_FAILURE) {
        write_line_end();
        write_report(failure_text(code));
        write_line_end();
        platform_exit(0);
    }
    if (failing) end_run();
    failing = true;
    uint32_t location = platform_code_location(resume_address);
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
    if (!stdin_redirected && !stdout_redirected) {
        write_line_end();
        write_report("Hit any key to return to system");
        platform_key_wait();
        write_line_end();
    }
    end_run();
}
