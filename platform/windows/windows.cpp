// The Windows console backend: the screen written as cells at the top left
// of the console window (WriteConsoleOutputW, the DOS attribute as the
// console attribute, glyphs through code page 437), the rest of the window
// black while it runs; keys read as console input events into a 15-entry
// buffer as the PC keeps, Ctrl-C and Ctrl-Break claimed, the local time
// advanced by the performance counter. With output redirected the picture
// goes to the console itself (CONOUT$). The console's modes, cursor and
// colours are put back at the end; in a console of its own the credits
// stay until a key is pressed.
#include <windows.h>

#include "../../advert/advert.h"
#include "../../console/platform.h"
#include "../../console/run.h"
#include "../common/cp437.h"
#include "../common/day_clock.h"
#include "../common/key_buffer.h"
#include "../terminal/options.h"
#include "own_console.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif

namespace {

struct WindowsState {
    HANDLE input, output;  // the standard handles
    HANDLE screen;         // the console the picture goes to
    bool input_is_console;
    bool report_on_screen;  // a failure report was placed on the console
    bool screen_opened;    // CONOUT$, opened for redirected output
    bool key_waited;       // a report already waited for a key
    DWORD input_mode, output_mode;  // as found
    CONSOLE_CURSOR_INFO cursor;     // as found
    WORD attributes;                // the console's own colours
    COORD origin;                   // the window's top left in the buffer
    SHORT rows, columns;            // the window's size
    bool taken, modes_changed;
    // Keys are read from the first key check until an Escape entry is in
    // the buffer, and not after it is taken: what comes after the Escape
    // stays in the console for the shell.
    bool reading_over;
    // The idle's wait ran out with the keyboard watched: nothing has come,
    // and the next key check need not ask the console again.
    bool keyboard_quiet;
    int64_t start_of_day_ns;
    LARGE_INTEGER counter_start, counter_frequency;
    KeyBuffer keys;  // the PC's 15 entries
};

WindowsState windows;

int64_t elapsed_ns() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return nanoseconds_of_ticks(now.QuadPart - windows.counter_start.QuadPart, windows.counter_frequency.QuadPart);
}

// True if the key went into the buffer.
bool put_key(KeyEntry entry) {
    if (windows.keys.holds_escape) return false;  // what follows an Escape stays unread
    put_entry(windows.keys, entry);
    return true;
}

bool is_modifier(WORD key) {
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL || key == VK_NUMLOCK ||
           key == VK_SCROLL || key == VK_LWIN || key == VK_RWIN;
}

// A key event as the PC's BIOS would buffer it: its character in code page
// 437 (0 for none) and the keyboard's own scan code. True if a key came.
bool buffer_event(const KEY_EVENT_RECORD& key) {
    if (!key.bKeyDown || is_modifier(key.wVirtualKeyCode)) return false;
    uint8_t scan = uint8_t(key.wVirtualScanCode);
    wchar_t unicode = key.uChar.UnicodeChar;
    uint8_t character = 0;
    if (key.wVirtualKeyCode == VK_ESCAPE) {
        // wine gives Escape no character.
        character = KEY_ESCAPE;
        scan = SCAN_ESCAPE;
    } else if (unicode > 0 && unicode < 0x80) {
        character = uint8_t(unicode);
    } else if (unicode >= 0x80) {
        int byte = cp437_from_unicode(uint32_t(unicode));
        character = byte > 0 ? uint8_t(byte) : 0;
    }
    if (character == 0 && scan == 0) return false;
    bool put = false;
    for (WORD repeat = 0; repeat < (key.wRepeatCount ? key.wRepeatCount : 1); ++repeat)
        put = put_key(KeyEntry{character, scan}) || put;
    return put;
}

bool keys_wanted() { return windows.input_is_console && !windows.reading_over && !windows.keys.holds_escape; }

// Reads the console events that are waiting, without waiting, one at a
// time: keys into the buffer, the rest (focus, mouse, size) dropped. It
// stops at an Escape, so that what follows stays in the console. True if a
// key came.
bool read_events() {
    bool keys = false;
    while (keys_wanted()) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!PeekConsoleInputW(windows.input, &record, 1, &read) || read == 0) return keys;
        if (!ReadConsoleInputW(windows.input, &record, 1, &read) || read == 0) return keys;
        if (record.EventType == KEY_EVENT) keys = buffer_event(record.Event.KeyEvent) || keys;
    }
    return keys;
}

void restore_console() {
    SetConsoleCursorInfo(windows.screen, &windows.cursor);
    if (windows.modes_changed) {
        SetConsoleMode(windows.input, windows.input_mode);
        SetConsoleMode(windows.screen, windows.output_mode);
    }
}

// Ctrl-C and Ctrl-Break are claimed; closing the window, logging off or
// shutting down put back what can be put back first.
BOOL WINAPI on_control(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    restore_console();
    return FALSE;
}

// Blanks `columns` cells of each window row from `row` on, from `column`:
// row by row, since one run would wrap at the buffer's width, which may be
// wider than the window, or the window scrolled sideways.
void fill_window(SHORT row, SHORT rows, SHORT column, SHORT columns, WORD attribute) {
    for (SHORT r = row; r < row + rows; ++r) {
        COORD at{SHORT(windows.origin.X + column), SHORT(windows.origin.Y + r)};
        DWORD written;
        FillConsoleOutputCharacterW(windows.screen, L' ', DWORD(columns), at, &written);
        FillConsoleOutputAttribute(windows.screen, attribute, DWORD(columns), at, &written);
    }
}

bool is_console(HANDLE handle) {
    DWORD mode;
    return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

// The console the picture goes to: standard output when it is one, or
// else the console itself, as a terminal program opens /dev/tty; false
// when there is none.
bool open_screen() {
    DWORD mode;
    if (is_console(windows.output)) {
        windows.screen = windows.output;
        return true;
    }
    windows.screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    windows.screen_opened = windows.screen != INVALID_HANDLE_VALUE;
    return windows.screen_opened && GetConsoleMode(windows.screen, &mode);
}

// Made for this program alone: no other process shares the console (a
// double-click in Explorer, a shortcut, `start twad`), and its window is
// on the screen to show the credits in.
bool in_console_of_its_own() {
    DWORD processes[2];
    DWORD attached = GetConsoleProcessList(processes, 2);
    HWND window = GetConsoleWindow();
    return holds_the_end(attached, window != nullptr && IsWindowVisible(window));
}

}  // namespace

uint16_t platform_start() {
    windows.input = GetStdHandle(STD_INPUT_HANDLE);
    windows.output = GetStdHandle(STD_OUTPUT_HANDLE);
    windows.input_is_console = is_console(windows.input);
    // Nothing to draw on (a service, a scheduled task, a board that gives
    // its door no console): run unseen it would seem to succeed. Every
    // step after this has a console.
    if (!open_screen()) {
        static const char NO_CONSOLE[] = "twad: no console to draw on; for a board's caller use --door\r\n";
        DWORD written;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), NO_CONSOLE, sizeof NO_CONSOLE - 1, &written, nullptr);
        ExitProcess(1);
    }
    GetConsoleMode(windows.input, &windows.input_mode);
    GetConsoleMode(windows.screen, &windows.output_mode);
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(windows.screen, &info);
    GetConsoleCursorInfo(windows.screen, &windows.cursor);
    windows.attributes = info.wAttributes;
    windows.origin = COORD{info.srWindow.Left, info.srWindow.Top};
    windows.rows = SHORT(info.srWindow.Bottom - info.srWindow.Top + 1);
    windows.columns = SHORT(info.srWindow.Right - info.srWindow.Left + 1);
    SYSTEMTIME local;
    GetLocalTime(&local);
    QueryPerformanceFrequency(&windows.counter_frequency);
    QueryPerformanceCounter(&windows.counter_start);
    windows.start_of_day_ns = nanoseconds_of_day(local.wHour, local.wMinute, local.wSecond,
                                                 int64_t(local.wMilliseconds) * NANOSECONDS_PER_MILLISECOND);
    SetConsoleCtrlHandler(on_control, TRUE);
    return 0;
}

void platform_take_screen() {
    windows.taken = true;
    CONSOLE_CURSOR_INFO hidden = windows.cursor;
    hidden.bVisible = FALSE;
    SetConsoleCursorInfo(windows.screen, &hidden);
    // The whole window black, as a PC's screen is around the picture.
    fill_window(0, windows.rows, 0, windows.columns, 0);
}

void platform_show(const TextScreen& screen, uint32_t changed_rows) {
    SHORT rows = windows.rows < SCREEN_ROWS ? windows.rows : SHORT(SCREEN_ROWS);
    SHORT columns = windows.columns < SCREEN_COLUMNS ? windows.columns : SHORT(SCREEN_COLUMNS);
    for (SHORT row = 0; row < rows; ++row) {
        if (!(changed_rows & (1u << row))) continue;
        CHAR_INFO cells[SCREEN_COLUMNS];
        for (int column = 0; column < SCREEN_COLUMNS; ++column) {
            const Cell& cell = screen.cells[row][column];
            cells[column].Char.UnicodeChar = wchar_t(CP437_TO_UNICODE[cell.glyph]);
            cells[column].Attributes = cell.attribute & 0x7F;  // the console has no blink
        }
        SMALL_RECT area{windows.origin.X, SHORT(windows.origin.Y + row), SHORT(windows.origin.X + columns - 1),
                        SHORT(windows.origin.Y + row)};
        WriteConsoleOutputW(windows.screen, cells, COORD{SCREEN_COLUMNS, 1}, COORD{0, 0}, &area);
    }
}

void platform_release_screen(const TextScreen& screen, const CursorPlace* cursor) {
    windows.taken = false;
    if (cursor != nullptr) {
        // Below the picture and right of it, the console's own colours.
        SHORT last = SHORT(last_drawn_row(screen));
        if (windows.columns > SCREEN_COLUMNS)
            fill_window(0, last, SCREEN_COLUMNS, SHORT(windows.columns - SCREEN_COLUMNS), windows.attributes);
        if (last < windows.rows) fill_window(last, SHORT(windows.rows - last), 0, windows.columns, windows.attributes);
        SetConsoleCursorPosition(windows.screen, COORD{SHORT(windows.origin.X + cursor->column - 1),
                                                       SHORT(windows.origin.Y + cursor->row - 1)});
    }
    SetConsoleTextAttribute(windows.screen, windows.attributes);
    SetConsoleCursorInfo(windows.screen, &windows.cursor);
}

bool platform_enhanced_keyboard() { return false; }

bool platform_take_key(KeyEntry* entry, bool) {
    if (!windows.keyboard_quiet) read_events();
    windows.keyboard_quiet = false;
    if (!take_entry(windows.keys, entry)) return false;
    if (entry->character == KEY_ESCAPE) windows.reading_over = true;
    return true;
}

int platform_read_input_byte() {
    unsigned char byte;
    DWORD read = 0;
    if (!ReadFile(windows.input, &byte, 1, &read, nullptr) || read == 0) return -1;
    return byte;
}

DosTime platform_time_of_day() { return time_at(windows.start_of_day_ns, elapsed_ns()); }

// Sleeps until the clock reads `until`, waking early when a key comes.
// The input handle stays signalled while any event is unread, so each
// wake reads what is waiting; events that are not keys are dropped and the
// wait goes on.
void platform_idle(int32_t until) {
    windows.keyboard_quiet = false;
    for (;;) {
        int64_t wait = nanoseconds_until(windows.start_of_day_ns, elapsed_ns(), until);
        if (wait <= 0) return;
        DWORD milliseconds = DWORD((wait + NANOSECONDS_PER_MILLISECOND - 1) / NANOSECONDS_PER_MILLISECOND);
        if (!keys_wanted()) {
            Sleep(milliseconds);
            return;
        }
        if (WaitForSingleObject(windows.input, milliseconds) != WAIT_OBJECT_0) {
            // Nothing came: the key check after this wait asks nothing.
            windows.keyboard_quiet = true;
            return;
        }
        if (read_events()) return;
    }
}

bool platform_break_check() { return true; }

// Break checking off: Ctrl-C comes as a key, not a signal; on: the modes
// as found.
void platform_set_break_check(bool on) {
    if (!windows.input_is_console) return;
    if (on) {
        restore_console();
        windows.modes_changed = false;
        return;
    }
    windows.modes_changed = true;
    // Virtual-terminal input off too: with it, arrows and function keys
    // would come as escape sequences, their ESC an Escape.
    DWORD off = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_QUICK_EDIT_MODE |
                ENABLE_VIRTUAL_TERMINAL_INPUT;
    SetConsoleMode(windows.input, (windows.input_mode & ~off) | ENABLE_EXTENDED_FLAGS);
}

bool platform_redirected(int handle) { return !is_console(handle == 0 ? windows.input : windows.output); }

void platform_place_report(const TextScreen& screen, CursorPlace place) {
    windows.report_on_screen = true;
    SetConsoleCursorPosition(windows.screen,
                             COORD{SHORT(windows.origin.X + place.column - 1), SHORT(windows.origin.Y + place.row - 1)});
    SetConsoleTextAttribute(windows.screen, screen.current_attribute & 0x7F);
}

// A report placed on the console goes to it; otherwise (the output
// redirected) to standard error, as a console program's failures do.
void platform_put_char(uint8_t character) {
    DWORD written;
    HANDLE to = windows.report_on_screen ? windows.screen : GetStdHandle(STD_ERROR_HANDLE);
    WriteFile(to, &character, 1, &written, nullptr);
}

// Waits for a fresh key press on the console.
void wait_for_key() {
    FlushConsoleInputBuffer(windows.input);
    for (;;) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputW(windows.input, &record, 1, &read) || read == 0) return;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            !is_modifier(record.Event.KeyEvent.wVirtualKeyCode))
            return;
    }
}

void platform_key_wait() {
    Sleep(DWORD(REPORT_PAUSE_NS / NANOSECONDS_PER_MILLISECOND));
    windows.key_waited = true;
    wait_for_key();
}

// In a console of its own the window would close with the program: what
// it left there stays until a key is pressed or the window is closed.
// Asked only now: a question about the console's window, asked at start,
// would have wine's console host answer one more request every frame.
void platform_exit(uint8_t status) {
    restore_console();
    if (!windows.key_waited && windows.input_is_console && in_console_of_its_own())
        wait_for_key();
    if (windows.screen_opened) CloseHandle(windows.screen);
    ExitProcess(status);
}

// twad.exe answers --help and --version, and hands --door to twad-door.exe
// beside it, as twad does on Unix.
int main(int argc, char** argv) {
    int status = take_command_line(argc, argv, TWAD_VERSION);
    if (status >= 0) return status;
    start_run(run_advert);
}
