// The DOS backend: video memory in the text mode found at start, the BIOS
// keyboard and the DOS services for the rest; with /D, a board's caller on
// a serial port besides (dos_door.cpp).
#include "../../console/platform.h"
#include "bios.h"
#include "device_info.h"
#include "dos_door.h"

extern "C" uint8_t dos_memory_short;

// An interrupt handler that does nothing: IRET.
extern "C" void dos_ignore_break();
asm(".globl dos_ignore_break\ndos_ignore_break:\n\t.byte 0xCF\n");

namespace {

constexpr uint16_t BIOS_DATA = 0x40;
constexpr uint16_t HIDDEN_CURSOR = 0x2000;

uint16_t video_segment;
bool monochrome;  // mode 7: Hercules, MDA
uint16_t page_offset;
uint8_t page;
uint16_t shape_at_start;
// DOS 3 or later, and no answer yet that nothing takes the time slice:
// interrupt 2Fh is worth asking.
bool ask_for_time_slice;
DosTime kept_reading;       // the last time of day DOS gave,
uint32_t ticks_of_reading;  // and the tick count just before it
bool reading_kept;

void set_cursor(CursorPlace place) {
    video_call(0x0200, uint16_t(page << 8), 0, uint16_t((place.row - 1) << 8 | (place.column - 1)));
}

// The screen is taken in 80-column, 25-row text; another mode (40 columns,
// 43 or 50 rows, graphics) is set to mode 3, or 7 on a monochrome adapter.
void set_text_mode_if_needed() {
    uint8_t mode = peek_byte(BIOS_DATA, 0x49);
    uint8_t last_row = peek_byte(BIOS_DATA, 0x84);  // 0 where the BIOS keeps no count
    bool text = mode == 2 || mode == 3 || mode == 7;
    if (text && peek_word(BIOS_DATA, 0x4A) == SCREEN_COLUMNS && (last_row == 0 || last_row == SCREEN_ROWS - 1)) return;
    bool monochrome = mode == 7 || (peek_byte(BIOS_DATA, 0x10) & 0x30) == 0x30;
    video_call(monochrome ? 0x0007 : 0x0003);
}


// DOS works its time of day out of the BIOS's tick count at every call,
// and DOSBox adds a delay loop of 320 steps to each: a
// reading is kept and given again until the count moves. The count is
// taken before the reading, so a tick between the two only makes the next
// call ask DOS again.
void read_time_if_moved() {
    uint32_t ticks = timer_ticks();
    if (reading_kept && ticks == ticks_of_reading) return;
    Registers time = dos_call(0x2C00);
    kept_reading = DosTime{uint8_t(time.cx >> 8), uint8_t(time.cx), uint8_t(time.dx >> 8), uint8_t(time.dx)};
    ticks_of_reading = ticks;
    reading_kept = true;
}

// Whether DOS may now read `until` or later: a tick has come since the
// kept reading, and the ticks since may have moved it that far. Each moves
// it on by 5.49 hundredths, a little less than 5.5, and the two readings'
// rounding adds less than 2. A count that went back (midnight) may have.
bool worth_asking(int32_t until) {
    uint32_t ticks = timer_ticks();
    if (ticks == ticks_of_reading) return false;
    if (ticks < ticks_of_reading) return true;
    return int32_t((ticks - ticks_of_reading) * 11 / 2 + 2) >= hundredths_until(hundredths_of_day(kept_reading), until);
}

// Ctrl-C and Ctrl-Break typed while the closing runs (it reads no keys)
// would be acted on by DOS at its next check, once break checking is back:
// they are taken out of the BIOS's buffer, the other keys go back in their
// order for the prompt, and the BIOS's Ctrl-Break flag is cleared.
void drop_break_keys() {
    bool enhanced = platform_enhanced_keyboard();
    uint16_t kept[16];
    int count = 0;
    while (count < 16 && keyboard_has_key(enhanced ? 0x11 : 0x01)) {
        uint16_t key = keyboard_take_key(enhanced ? 0x10 : 0x00);
        if ((key & 0xFF) == 0x03 || key == 0x0000) continue;  // Ctrl-C, Ctrl-Break
        kept[count++] = key;
    }
    for (int i = 0; i < count; ++i) {
        uint16_t ax = 0x0500, cx = kept[i];
        asm volatile("int $0x16" : "+a"(ax), "+c"(cx) : : "cc");
    }
    // The flag is 0040:0071's top bit; the word with 0040:0070, the timer's
    // midnight flag, is written back with interrupts off.
    asm volatile("cli");
    uint16_t flags = uint16_t(peek_word(BIOS_DATA, 0x70) & 0x7FFF);
    copy_words_out(BIOS_DATA, 0x70, &flags, 1);
    asm volatile("sti");
}

// The end on the local screen: the cursor's shape as found, and the blank
// rows below the picture light grey on black, since DOS writes its output
// with the attribute a cell already has and the cursor takes the cell's
// colour (a BIOS scroll blanks them), so that the prompt and the cursor
// show.
void leave_screen(int first_blank) {
    drop_break_keys();
    video_call(0x0100, 0, shape_at_start);
    if (first_blank < SCREEN_ROWS)
        video_call(0x0600, 0x0700, uint16_t(first_blank << 8), uint16_t((SCREEN_ROWS - 1) << 8 | (SCREEN_COLUMNS - 1)));
}

bool screen_taken;
// Ctrl-Break: the BIOS's keyboard interrupt calls interrupt 1Bh, where DOS
// sets a break flag of its own, which nothing the program clears reaches:
// after the run DOS would show ^C and end the next program. The run hooks
// it with a handler that does nothing, and puts DOS's back at the end.
bool break_hooked;
uint16_t break_offset_found, break_segment_found;

void hook_break() {
    get_vector(0x1B, &break_offset_found, &break_segment_found);
    set_vector(0x1B, uint16_t(reinterpret_cast<uintptr_t>(&dos_ignore_break)), code_segment());
    break_hooked = true;
}

void unhook_break() {
    if (!break_hooked) return;
    set_vector(0x1B, break_offset_found, break_segment_found);
    break_hooked = false;
}
int first_blank_shown = SCREEN_ROWS;  // the first row below the picture, 0-based
int break_check_found = -1;

// The caller's carrier is gone: the run ends at once, with status 0, the
// port, the local screen and DOS's break checking as found.
[[noreturn]] void caller_gone() {
    door_close();
    if (screen_taken) {
        leave_screen(first_blank_shown);
        set_cursor(CursorPlace{int16_t(first_blank_shown < SCREEN_ROWS ? first_blank_shown + 1 : SCREEN_ROWS), 1});
    }
    if (break_check_found >= 0) platform_set_break_check(break_check_found != 0);
    unhook_break();
    dos_exit(0);
}

}  // namespace

uint16_t platform_start() {
    Registers version = dos_call(0x3000);
    uint8_t major = uint8_t(version.ax), minor = uint8_t(version.ax >> 8);
    if (major < 2) {
        // DOS 1 (which answers 0) has no handles and no exit codes: its own
        // call for a line, then the plain return.
        static const char TOO_OLD[] = "\r\nRequires DOS 2.10 or later\r\n$";
        dos_call(0x0900, 0, 0, uint16_t(reinterpret_cast<uintptr_t>(TOO_OLD)));
        asm volatile("int $0x20");
        __builtin_unreachable();
    }
    dos_call(0x4A00, 0x1000);  // keep one 64 KiB segment, give back the rest
    if ((major << 8 | minor) < 0x020A) return REQUIRES_DOS_2_10;
    if (dos_memory_short) return OUT_OF_MEMORY;
    ask_for_time_slice = major >= 3;
    door_start();
    hook_break();
    return 0;
}

void platform_take_screen() {
    set_text_mode_if_needed();
    Registers mode = video_call(0x0F00);
    page = uint8_t(mode.bx >> 8);
    monochrome = uint8_t(mode.ax) == 7;
    video_segment = monochrome ? 0xB000 : 0xB800;
    page_offset = peek_word(BIOS_DATA, 0x4E);
    shape_at_start = video_call(0x0300, uint16_t(page << 8)).cx;
    screen_taken = true;
    video_call(0x0100, 0, HIDDEN_CURSOR);
}

// On a monochrome screen colour 8 does not show and colour 9 is
// underlined: each colour as the nearest that shows, not underlined, dark
// and light as normal text, bright as bright; black stays unseen.
uint8_t monochrome_attribute(uint8_t attribute) {
    uint8_t colour = attribute & 15;
    uint8_t shown = colour == 0 ? 0x00 : colour < 9 ? 0x07 : 0x0F;
    return uint8_t((attribute & 0x80) | shown);
}

void platform_show(const TextScreen& screen, uint32_t changed_rows) {
    uint32_t rows_to_send = changed_rows;
    // Row by row of those flagged, lowest first: a frame changes one.
    for (; changed_rows != 0; changed_rows &= changed_rows - 1) {
        int row = __builtin_ctz(changed_rows);
        const Cell* cells = screen.cells[row];
        Cell shown[SCREEN_COLUMNS];
        if (monochrome) {
            for (int column = 0; column < SCREEN_COLUMNS; ++column)
                shown[column] = Cell{cells[column].glyph, monochrome_attribute(cells[column].attribute)};
            cells = shown;
        }
        copy_words_out(video_segment, uint16_t(page_offset + row * SCREEN_COLUMNS * 2), cells, SCREEN_COLUMNS);
    }
    if (!door_running()) return;
    first_blank_shown = last_drawn_row(screen);
    door_show(screen, rows_to_send);
    if (door_caller_gone()) caller_gone();
}

void platform_release_screen(const TextScreen& screen, const CursorPlace* cursor) {
    door_release(screen, cursor);
    if (cursor == nullptr) return leave_screen(SCREEN_ROWS);  // the screen as the report left it
    leave_screen(last_drawn_row(screen));
    set_cursor(*cursor);
}

bool platform_enhanced_keyboard() { return (peek_byte(BIOS_DATA, 0x96) & 0x10) != 0; }

// The local keyboard's keys, then the caller's.
bool platform_take_key(KeyEntry* entry, bool enhanced) {
    if (door_caller_gone()) caller_gone();
    if (!keyboard_has_key(enhanced ? 0x11 : 0x01)) return door_take_key(entry);
    uint16_t key = keyboard_take_key(enhanced ? 0x10 : 0x00);
    *entry = KeyEntry{uint8_t(key), uint8_t(key >> 8)};
    return true;
}

int platform_read_input_byte() {
    uint8_t byte;
    Registers read = dos_call(0x3F00, 0, 1, uint16_t(reinterpret_cast<uintptr_t>(&byte)));
    if (read.carry || read.ax == 0) return -1;
    return byte;
}

DosTime platform_time_of_day() {
    read_time_if_moved();
    return kept_reading;
}

// The clock moves only at a timer interrupt, so between two there is
// nothing to do: give the time slice back where a multitasker takes it,
// otherwise halt until an interrupt (the timer's or the keyboard's). DOS
// is asked for the time only once the ticks say it may have got to
// `until`, and the idle returns once it has; not at a key, since the
// sequence looks at the keyboard after its wait.
void platform_idle(int32_t until) {
    for (read_time_if_moved(); hundredths_until(hundredths_of_day(kept_reading), until) > 0; read_time_if_moved()) {
        while (!worth_asking(until)) {
            if (ask_for_time_slice) {
                if (release_time_slice()) continue;
                ask_for_time_slice = false;  // no multitasker: it will not appear during the run
            }
            asm volatile("sti\n\thlt");
            if (door_caller_gone()) caller_gone();
        }
    }
}

bool platform_break_check() {
    bool on = (dos_call(0x3300).dx & 0xFF) != 0;
    if (break_check_found < 0) break_check_found = on;
    return on;
}

void platform_set_break_check(bool on) { dos_call(0x3301, 0, 0, on ? 1 : 0); }

bool platform_redirected(int handle) {
    Registers info = dos_call(0x4400, uint16_t(handle));
    return is_redirected(info.carry ? 0 : info.dx);
}

// DOS writes the report with the attributes already in the cells.
void platform_place_report(const TextScreen&, CursorPlace place) { set_cursor(place); }

void platform_put_char(uint8_t character) { dos_call(0x0600, 0, 0, character); }

void platform_key_wait() {
    for (volatile uint16_t outer = 0; outer < 200; ++outer)
        for (volatile uint16_t inner = 0; inner < 1000; ++inner) {
        }
    // Empty the type-ahead buffer, then wait for a key without echo; a key
    // without a character comes as 0 and then its scan code.
    if ((dos_call(0x0C07).ax & 0xFF) == 0) dos_call(0x0700);
}

uint32_t platform_code_location(const void* resume_address) {
    return uint32_t(code_segment()) << 16 | uint16_t(reinterpret_cast<uintptr_t>(resume_address));
}

void platform_exit(uint8_t status) {
    door_close();
    unhook_break();
    dos_exit(status);
}
