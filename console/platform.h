// The platform seam: the few services the console asks of the machine.
// Exactly one backend provides these functions in each build, chosen at
// link time:
//   platform/terminal/  a Unix terminal (raw mode, VT output), twad
//   platform/door/      a board's caller on a Unix board (ANSI.SYS output
//                       on the caller's connection), twad-door
//   platform/dos/       real-mode DOS, TWAD.COM (video memory, the BIOS)
//   platform/web/       a web page (a canvas, WebAssembly)
//   platform/windows/   the Windows console, twad.exe
//   platform/sim/       the simulated machine of the tests
// A backend needs nothing but this header. It may use what the backends
// share: platform/common/ (code page 437, the PC's keyboard buffer, the
// day clock; on Unix the clock, raw mode and a line's queue) and
// platform/vt/ (for a terminal on the other end: the encoder, the key
// reader, the pacing by the terminal's answers). The console passes
// everything a service needs in its arguments and is never called back.
#pragma once
#include <stdint.h>

#include "text_screen.h"

struct KeyEntry {      // one entry of the PC keyboard buffer
    uint8_t character; // 0 for a key without a character
    uint8_t scan;
};

// The keys the backends and the console name.
constexpr uint8_t KEY_ESCAPE = 27;       // Escape's character
constexpr uint8_t SCAN_ESCAPE = 0x01;    // Escape's scan code
constexpr uint8_t SCAN_ENTER = 0x1C;     // Enter's scan code
constexpr KeyEntry ESCAPE_ENTRY{KEY_ESCAPE, SCAN_ESCAPE};

struct DosTime {
    uint8_t hours, minutes, seconds, hundredths;
};

constexpr int32_t HUNDREDTHS_PER_DAY = 8640000;

// What platform_start reports when the machine cannot run the program.
constexpr uint16_t REQUIRES_DOS_2_10 = 0x9800;
constexpr uint16_t OUT_OF_MEMORY = 0x9802;

// The reading DOS gives for whole hundredths since midnight, wrapped at the
// day's end: for backends that count hundredths.
inline DosTime dos_time_of(int32_t hundredths) {
    hundredths %= HUNDREDTHS_PER_DAY;
    DosTime time;
    time.hundredths = static_cast<uint8_t>(hundredths % 100);
    time.seconds = static_cast<uint8_t>(hundredths / 100 % 60);
    time.minutes = static_cast<uint8_t>(hundredths / 6000 % 60);
    time.hours = static_cast<uint8_t>(hundredths / 360000);
    return time;
}

// The whole hundredths since midnight that a reading shows.
inline int32_t hundredths_of_day(DosTime time) {
    return ((int32_t(time.hours) * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
}

// Hundredths from a reading of `now` (since midnight) until the reading
// gets to `until`, as platform_idle is asked for it; 0 or less once it has.
// `until` belongs to the day of a recent reading, so one more than half a
// day ahead is yesterday's: midnight has passed since.
inline int32_t hundredths_until(int32_t now, int32_t until) {
    int32_t ahead = until - now;
    return ahead > HUNDREDTHS_PER_DAY / 2 ? ahead - HUNDREDTHS_PER_DAY : ahead;
}

struct CursorPlace {  // a position the terminal's cursor mark can take
    int16_t row;      // 1..25
    int16_t column;   // 1..80
};

// Plain names, so that a test or a probe can wrap one at link time.
extern "C" {

// Start-up checks of the machine: 0 when the program can run, otherwise the
// start-up failure code to report. May end the program silently where the
// machine is too old to report anything.
uint16_t platform_start();

// Screen. The first console operation takes the screen over (and hides the
// cursor mark). Show makes the rows flagged in changed_rows (bit r-1 for
// row r) visible now, as the model holds them: the console gathers what
// it draws and shows it where the sequence next looks at the world (a
// clock reading, the idle, a key check, a failure report, the end), so a
// frame is one show. Release shows the cursor mark again in the shape it
// had at start, at cursor, or where a failure report left it when cursor
// is null.
void platform_take_screen();
void platform_show(const TextScreen& screen, uint32_t changed_rows);
void platform_release_screen(const TextScreen& screen, const CursorPlace* cursor);

// Keyboard: take the next waiting entry, false when none is waiting;
// enhanced selects the 101/102-key keyboard's services.
bool platform_enhanced_keyboard();
bool platform_take_key(KeyEntry* entry, bool enhanced);
// Redirected standard input: the next byte, waiting for it; -1 at its end.
int platform_read_input_byte();

DosTime platform_time_of_day();
// The one place where time passes: idles until the time of day reads
// `until` hundredths since midnight (past HUNDREDTHS_PER_DAY: into the next
// day), or until a key or another event arrives. `until` belongs to the day
// of a recent reading, today's or, just after midnight, yesterday's. It
// may return early or at once.
void platform_idle(int32_t until);

// Break checking (on a terminal: the signal keys and the line discipline).
bool platform_break_check();
void platform_set_break_check(bool on);

// Whether standard input (handle 0) or output (1) is redirected: anything
// but the console's keyboard or screen (a file, a pipe, another device).
bool platform_redirected(int handle);

// Failure reports: a report written on the screen starts at place, in the
// screen's colours, and is placed once before its first character; one
// character to standard output; the key wait after a report (pause,
// discard type-ahead, wait for one key without echo).
void platform_place_report(const TextScreen& screen, CursorPlace place);
void platform_put_char(uint8_t character);
void platform_key_wait();
// Where the code that called a failing operation resumes, as the two
// 16-bit halves shown in a report (high half first).
uint32_t platform_code_location(const void* resume_address);

[[noreturn]] void platform_exit(uint8_t status);

}  // extern "C"
