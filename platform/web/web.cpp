// The web page backend: the screen drawn on a canvas with a code page 437
// font in the VGA's palette, keys from the page's key events into a
// 15-entry buffer as the PC keeps, the page's local time of day. The
// sequence's waits sleep on a timer a key can cut short (ASYNCIFY), so the
// page is idle between frames. The page's side is in page.js.
#include <emscripten.h>

#include "../../advert/advert.h"
#include "../../advert/texts.h"
#include "../../console/platform.h"
#include "../../console/run.h"
#include "../common/day_clock.h"

// The page's services, in page.js.
extern "C" {
void page_show_row(int row, const Cell* cells);
void page_cursor(int row, int column, int shown);
// The key buffer is the page's own, not platform/common's: a key event
// cannot call into the program while it sleeps (its stack is unwound for
// the wait, and a call then would run on top of it).
int page_take_key();  // scan << 8 | character, or -1
double page_start_of_day_ms();
double page_elapsed_ms();
void page_report_start(int row, int column, int attribute);
void page_put_char(int character);
void page_end();
void page_text(int phase, const char* text, int length);
}

EM_ASYNC_JS(void, page_sleep, (double milliseconds), {
    await new Promise(resolve => {
        const timer = setTimeout(resolve, milliseconds);
        Module.wake = () => { clearTimeout(timer); resolve(); };
    });
    Module.wake = null;
});

EM_ASYNC_JS(void, page_wait_forever, (), { await new Promise(() => {}); });

EM_ASYNC_JS(void, page_wait_key, (), {
    await new Promise(resolve => { Module.wake = resolve; });
    Module.wake = null;
});

namespace {

int64_t start_of_day_ns;

int64_t elapsed_ns() { return int64_t(page_elapsed_ms() * double(NANOSECONDS_PER_MILLISECOND)); }

}  // namespace

uint16_t platform_start() {
    start_of_day_ns = int64_t(page_start_of_day_ms() * double(NANOSECONDS_PER_MILLISECOND));
    return 0;
}

void platform_take_screen() { page_cursor(0, 0, 0); }

void platform_show(const TextScreen& screen, uint32_t changed_rows) {
    for (int row = 0; row < SCREEN_ROWS; ++row)
        if (changed_rows & (1u << row)) page_show_row(row, screen.cells[row]);
}

void platform_release_screen(const TextScreen&, const CursorPlace* cursor) {
    if (cursor != nullptr) page_cursor(cursor->row, cursor->column, 1);
}

bool platform_enhanced_keyboard() { return false; }

bool platform_take_key(KeyEntry* entry, bool) {
    int key = page_take_key();
    if (key < 0) return false;
    *entry = KeyEntry{uint8_t(key), uint8_t(key >> 8)};
    return true;
}

int platform_read_input_byte() { return -1; }

DosTime platform_time_of_day() { return time_at(start_of_day_ns, elapsed_ns()); }

// Sleeps until the clock reads `until`, or a key comes. Browsers' timers
// can fire a fraction of a millisecond before the time asked (their clocks
// are coarser than performance.now), which would cost a second wake-up a
// frame for the rest: the sleep is a millisecond longer, whole.
void platform_idle(int32_t until) {
    int64_t wait = nanoseconds_until(start_of_day_ns, elapsed_ns(), until);
    if (wait > 0) page_sleep(double((wait + NANOSECONDS_PER_MILLISECOND - 1) / NANOSECONDS_PER_MILLISECOND + 1));
}

bool platform_break_check() { return false; }

void platform_set_break_check(bool) {}

// The page is the console, for input and output alike.
bool platform_redirected(int) { return false; }

void platform_place_report(const TextScreen& screen, CursorPlace place) {
    page_report_start(place.row, place.column, screen.current_attribute);
}

void platform_put_char(uint8_t character) { page_put_char(character); }

void platform_key_wait() {
    page_sleep(double(REPORT_PAUSE_NS / NANOSECONDS_PER_MILLISECOND));
    while (page_take_key() >= 0) {
    }
    page_wait_key();
    page_take_key();
}

uint32_t platform_code_location(const void*) { return 0; }

// The program ends where it is: the page keeps what it shows, and nothing
// of the program runs again.
void platform_exit(uint8_t) {
    page_end();
    page_wait_forever();
    __builtin_unreachable();
}

namespace {

enum Phase { TITLE, MARQUEE, CLOSING, END };

// What each phase shows, for the page to say as text.
void describe_phases() {
    const struct {
        Phase phase;
        ByteView text;
    } TEXTS[] = {
        {TITLE, view("The " BOARD_NAME_TEXT " BBS, " BOARD_PHONE_TEXT)},
        {MARQUEE, MARQUEE_MESSAGE}, {MARQUEE, MARQUEE_TAIL},
        {CLOSING, NAME_LINE}, {CLOSING, PHONE_LINE}, {CLOSING, CALL_LINE},
        {END, CREDIT_LINE_1}, {END, CREDIT_LINE_2},
    };
    for (const auto& entry : TEXTS) page_text(entry.phase, entry.text.bytes, entry.text.length);
}

}  // namespace

int main() {
    describe_phases();
    start_run(run_advert);
}
