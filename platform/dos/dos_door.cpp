#include "dos_door.h"

#include "../common/key_buffer.h"
#include "../door/ascii_text_impl.h"
#include "../door/drop_file.h"
#include "../vt/key_reader.h"
#include "../vt/renderer_impl.h"
#include "bios.h"
#include "serial.h"

namespace {

// What goes to the caller, gathered a piece at a time and sent as it
// fills: the encoder's output.
struct CallerOut {
    static constexpr bool ANSI_SYS_ONLY = true;
    char bytes[128];
    uint16_t size = 0;
    bool gone = false;
    void flush() {
        if (size > 0 && !gone) gone = !serial_send(bytes, size);
        size = 0;
    }
    void append(const char* text, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            if (size == sizeof bytes) flush();
            bytes[size++] = text[i];
        }
    }
    CallerOut& operator+=(char c) {
        append(&c, 1);
        return *this;
    }
    CallerOut& operator+=(const char* text) {
        size_t count = 0;
        while (text[count] != 0) ++count;
        append(text, count);
        return *this;
    }
};

// All zero at the start, as the program's zeroed memory has it: nothing of
// it takes room in the file, and no constructor need run.
struct Door {
    bool running = false;
    bool ansi = false;  // as the drop file says, once running
    // What the caller's terminal shows, as one caller or the other sees it.
    union Shown {
        TerminalView view;  // an ANSI caller's
        AsciiView ascii;    // an ASCII caller's
        constexpr Shown() : view() {}
    } shown;
    KeyReader reader;
    KeyBuffer keys;
    bool reading_over = false;
    uint32_t unsent_rows = 0;  // changed since the caller was last sent a frame
    // The caller's time, where the drop file gives one: when it runs out,
    // and the ticks counted since the start, across midnight.
    bool timed = false;
    uint32_t time_out_ticks = 0;
    uint32_t ticks_counted = 0, last_ticks = 0;
};

Door door;

constexpr int64_t NANOSECONDS_PER_TICK = 54925439;  // 65536 / 1193182 s

// Writes text to standard error (handle 2), as DOS gives it.
void say(const char* text) {
    uint16_t length = 0;
    while (text[length] != 0) ++length;
    dos_call(0x4000, 2, length, uint16_t(reinterpret_cast<uintptr_t>(text)));
}

[[noreturn]] void refuse(const char* what, const char* detail = "", const char* more = "") {
    say("TWAD: ");
    say(what);
    say(detail);
    say(more);
    say("\r\n");
    dos_exit(1);
}

// The path after /D (or -D) in the command line the PSP holds, NUL ended
// in place; null when there is no /D.
char* drop_file_path() {
    // The PSP starts the program's segment: its command tail is at 80h.
    uintptr_t psp = 0;
    asm("" : "+r"(psp));
    char* tail = reinterpret_cast<char*>(psp + 0x81);
    uint8_t length = *reinterpret_cast<uint8_t*>(psp + 0x80);
    if (length > 126) length = 126;
    tail[length] = 0;
    for (char* c = tail; *c != 0; ++c) {
        if ((c[0] == '/' || c[0] == '-') && (c[1] == 'D' || c[1] == 'd') &&
            (c[2] == 0 || c[2] == ' ' || c[2] == ':' || c[2] == '\t')) {
            char* path = c + 2;
            while (*path == ' ' || *path == ':' || *path == '\t') ++path;
            char* end = path;
            while (*end != 0 && *end != ' ' && *end != '\t' && *end != '\r') ++end;
            *end = 0;
            if (*path == 0) refuse("/D takes the drop file: TWAD /D DOOR.SYS");
            return path;
        }
    }
    return nullptr;
}

// The file's bytes, up to `room`; -1 when it cannot be read.
int read_file(const char* path, char* into, uint16_t room) {
    Registers opened = dos_call(0x3D00, 0, 0, uint16_t(reinterpret_cast<uintptr_t>(path)));
    if (opened.carry) return -1;
    Registers read = dos_call(0x3F00, opened.ax, room, uint16_t(reinterpret_cast<uintptr_t>(into)));
    dos_call(0x3E00, opened.ax);
    return read.carry ? -1 : int(read.ax);
}

uint32_t ticks_now() {
    uint32_t ticks = timer_ticks();
    // Midnight sets the count back: what was counted stays counted.
    door.ticks_counted += ticks >= door.last_ticks ? ticks - door.last_ticks : ticks;
    door.last_ticks = ticks;
    return door.ticks_counted;
}

// The rows changed since the caller was last sent a frame: as ANSI.SYS
// sequences, or as an ASCII caller's text.
void send_rows(const TextScreen& screen, CallerOut& out) {
    if (door.ansi)
        vt_render::render_rows(door.shown.view, screen, door.unsent_rows, out);
    else
        ascii_render::render_ascii(door.shown.ascii, screen, door.unsent_rows, out);
    door.unsent_rows = 0;
}

void take_in() {
    uint8_t bytes[32];
    int count = 0;
    for (int byte; count < int(sizeof bytes) && (byte = serial_receive()) >= 0;) bytes[count++] = uint8_t(byte);
    int64_t now = int64_t(ticks_now()) * NANOSECONDS_PER_TICK;
    KeyBuffer* keys = door.reading_over ? nullptr : &door.keys;
    if (count > 0) read_keys(door.reader, keys, bytes, count, now);
    finish_held_keys(door.reader, keys, now);
}

}  // namespace

void door_start() {
    char* path = drop_file_path();
    if (path == nullptr) return;
    // What a door reads of either file comes in its first lines, well
    // within its first kilobyte; the rest is not needed.
    char text[1024];
    int size = read_file(path, text, sizeof text);
    if (size < 0) refuse("cannot read the drop file ", path);
    DoorSettings settings;
    char why[DROP_FILE_WHY_ROOM];
    if (!read_drop_file(text, uint16_t(size), &settings, why, sizeof why)) refuse(path, ": not a drop file: ", why);
    if (settings.port < 0) refuse(path, ": names no serial port (DOOR.SYS line 1, DORINFO1.DEF line 4)");
    door.timed = settings.minutes_left >= 0;
    door.time_out_ticks = door.timed ? uint32_t(settings.minutes_left) * 1092u : 0;
    door.last_ticks = timer_ticks();
    if (settings.port == 0) return;  // a local caller: the screen and the keyboard are all there is
    if (!serial_open(settings.port)) {
        // As the file names it: COM1 to COM255.
        char name[] = "COM000";
        char* digit = name + 3;
        for (int place = 100; place > 0; place /= 10)
            if (settings.port >= place || place == 1) *digit++ = char('0' + settings.port / place % 10);
        *digit = 0;
        refuse(name, ": no such port");
    }
    door.running = true;
    door.ansi = settings.ansi;
    if (door.ansi)
        reset_view(door.shown.view, settings.rows, SCREEN_COLUMNS, ColourMode::ANSI_16, GlyphSet::CP437, true,
                   Dialect::ANSI_SYS);
    else
        door.shown.ascii = AsciiView{};
}

bool door_running() { return door.running; }

// A frame goes to the caller only once the last one has left the port: one
// that comes sooner is skipped, and the next carries every change since,
// so a slow line shows the marquee where the clock has it.
void door_show(const TextScreen& screen, uint32_t changed_rows) {
    if (!door.running) return;
    door.unsent_rows |= changed_rows;
    if (serial_queued() > 0) return;
    CallerOut out;
    send_rows(screen, out);
    out.flush();
}

bool door_take_key(KeyEntry* entry) {
    if (!door.reading_over && door.timed && ticks_now() >= door.time_out_ticks) {
        door.reading_over = true;
        *entry = ESCAPE_ENTRY;
        return true;
    }
    if (!door.running) return false;
    take_in();
    if (!take_entry(door.keys, entry)) return false;
    if (entry->character == KEY_ESCAPE) door.reading_over = true;
    return true;
}

bool door_caller_gone() { return door.running && !serial_carrier(); }

void door_release(const TextScreen& screen, const CursorPlace* cursor) {
    if (!door.running) return;
    CallerOut out;
    send_rows(screen, out);
    if (door.ansi) {
        out += "\x1b[0m";
        if (cursor != nullptr) vt_render::append_move(out, cursor->row, cursor->column);
    } else {
        ascii_render::finish_ascii(door.shown.ascii, out);
    }
    out.flush();
    door_close();
}

void door_close() { serial_close(); }
