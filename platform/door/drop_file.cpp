#include "drop_file.h"

namespace {

// The lines a drop file is read for; the count goes on past them.
constexpr int LINES_KEPT = 24;

struct Span {
    const char* at;
    size_t size;
    bool is(const char* word) const;  // the same letters, whatever their case
};

struct Lines {
    Span line[LINES_KEPT];
    int count = 0;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool Span::is(const char* word) const {
    size_t i = 0;
    for (; i < size; ++i)
        if (word[i] == 0 || upper(at[i]) != word[i]) return false;
    return word[i] == 0;
}

// The lines, LF or CR LF, each without the blanks around it; a last line
// without its LF counts when it has something.
Lines lines_of(const char* text, size_t size) {
    Lines lines;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && text[i] != '\n') continue;
        size_t end = i;
        if (i == size && start == size) break;
        while (end > start && (text[end - 1] == '\r' || is_blank(text[end - 1]))) --end;
        size_t first = start;
        while (first < end && is_blank(text[first])) ++first;
        if (lines.count < LINES_KEPT) lines.line[lines.count] = Span{text + first, end - first};
        ++lines.count;
        start = i + 1;
    }
    return lines;
}

// A whole decimal number from 0 to `most`.
bool number_of(Span text, long most, long* value) {
    if (text.size == 0 || text.size > 9) return false;
    long number = 0;
    for (size_t i = 0; i < text.size; ++i) {
        if (!is_digit(text.at[i])) return false;
        number = number * 10 + (text.at[i] - '0');
    }
    *value = number;
    return number <= most;
}

// The same, or a minus sign before one (boards write -1 for "none").
bool signed_number_of(Span text, long most, long* value) {
    if (text.size == 0 || text.at[0] != '-') return number_of(text, most, value);
    if (!number_of(Span{text.at + 1, text.size - 1}, most, value)) return false;
    *value = -*value;
    return true;
}

// Minutes left as a drop file gives them, made sane.
long minutes_of(long minutes) { return minutes < 0 || minutes > MOST_MINUTES ? -1 : minutes; }

// A line's speed: a number, maybe with words after it ("2400 BAUD", "38400
// ,N,8,1"); 0 when there is none.
long speed_of(Span line) {
    long speed = 0;
    for (size_t i = 0; i < line.size && i < 9 && is_digit(line.at[i]); ++i) speed = speed * 10 + (line.at[i] - '0');
    return speed;
}

// A serial port as drop files name it: COM0 (local) to COM255, with or
// without a colon; -1 when the line is none.
int port_of(Span line) {
    if (line.size < 4 || upper(line.at[0]) != 'C' || upper(line.at[1]) != 'O' || upper(line.at[2]) != 'M') return -1;
    size_t end = line.at[line.size - 1] == ':' ? line.size - 1 : line.size;
    long number;
    return number_of(Span{line.at + 3, end - 3}, 255, &number) ? int(number) : -1;
}

// A reason, with the count of lines where it has one, cut to its room.
struct Why {
    char* out;
    size_t room;
    void say(const char* phrase, long count = -1, const char* after = "") {
        size_t at = 0;
        auto put = [&](char c) {
            if (at + 1 < room) out[at++] = c;
        };
        for (const char* c = phrase; *c != 0; ++c) put(*c);
        if (count >= 0) {
            char digits[12];
            int n = 0;
            do digits[n++] = char('0' + count % 10);
            while ((count /= 10) > 0);
            while (n > 0) put(digits[--n]);
        }
        for (const char* c = after; *c != 0; ++c) put(*c);
        if (room > 0) out[at] = 0;
    }
};

// DOOR.SYS: line 1 the port, line 2 the speed, line 19 the minutes left,
// line 20 GR (ANSI) or NG (none), line 21 the screen length.
bool parse_door_sys(const Lines& lines, DoorSettings* settings, Why why) {
    if (lines.count < 21) {
        why.say("a DOOR.SYS of ", lines.count, " lines, not at least 21");
        return false;
    }
    long minutes, rows;
    if (!number_of(lines.line[18], 100000, &minutes)) {
        why.say("line 19 (minutes left) is not a number");
        return false;
    }
    Span graphics = lines.line[19];
    if (!graphics.is("GR") && !graphics.is("NG") && !graphics.is("7E") && !graphics.is("RIP")) {
        why.say("line 20 (graphics) is not GR, NG, 7E or RIP");
        return false;
    }
    if (!number_of(lines.line[20], 1000, &rows)) {
        why.say("line 21 (screen length) is not a number");
        return false;
    }
    settings->port = port_of(lines.line[0]);
    settings->minutes_left = minutes_of(minutes);
    settings->bits_per_second = speed_of(lines.line[1]);
    settings->ansi = graphics.is("GR") || graphics.is("RIP");
    settings->rows = rows >= 1 && rows <= 25 ? int(rows) : 25;
    return true;
}

// DORINFO1.DEF: line 4 the port, line 5 the speed ("2400 BAUD,N,8,1"),
// line 10 the graphics (0 ASCII, 1 ANSI), line 12 the minutes left.
bool parse_dorinfo(const Lines& lines, DoorSettings* settings, Why why) {
    if (lines.count < 12) {
        why.say("a DORINFO1.DEF of ", lines.count, " lines, not at least 12");
        return false;
    }
    long graphics, minutes;
    if (!number_of(lines.line[9], 100, &graphics)) {
        why.say("line 10 (graphics) is not a number");
        return false;
    }
    if (!signed_number_of(lines.line[11], 100000, &minutes)) {
        why.say("line 12 (minutes left) is not a number");
        return false;
    }
    settings->port = port_of(lines.line[3]);
    settings->bits_per_second = speed_of(lines.line[4]);
    settings->ansi = graphics >= 1;
    settings->minutes_left = minutes_of(minutes);
    return true;
}

// DOOR32.SYS: line 1 the comm type (0 local, 1 serial, 2 telnet), line 2
// the connection's handle, line 3 the speed, line 9 the minutes left, line
// 10 the emulation (0 ASCII, 1 ANSI and up). Boards write comm type 0 for
// remote callers on standard input and output too.
bool parse_door32_sys(const Lines& lines, DoorSettings* settings, Why why) {
    if (lines.count < 10) {
        why.say("a DOOR32.SYS of ", lines.count, " lines, not at least 10");
        return false;
    }
    long comm, handle, minutes, emulation;
    if (!number_of(lines.line[0], 2, &comm)) {
        why.say("line 1 (comm type) is not 0, 1 or 2");
        return false;
    }
    if (!signed_number_of(lines.line[1], 1000000, &handle)) {
        why.say("line 2 (handle) is not a number");
        return false;
    }
    if (!signed_number_of(lines.line[8], 100000, &minutes)) {
        why.say("line 9 (minutes left) is not a number");
        return false;
    }
    if (!number_of(lines.line[9], 100, &emulation)) {
        why.say("line 10 (emulation) is not a number");
        return false;
    }
    settings->handle = handle < 0 ? -1 : int(handle);
    settings->telnet = comm == 2;
    settings->minutes_left = minutes_of(minutes);
    settings->bits_per_second = speed_of(lines.line[2]);
    settings->ansi = emulation >= 1;
    return true;
}

}  // namespace

bool read_drop_file(const char* text, size_t size, DoorSettings* settings, char* why_out, size_t why_room) {
    Why why{why_out, why_room};
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == 0) {
            why.say("not a text file");
            return false;
        }
    }
    // An editor's UTF-8 byte-order mark.
    if (size >= 3 && text[0] == '\xEF' && text[1] == '\xBB' && text[2] == '\xBF') {
        text += 3;
        size -= 3;
    }
    Lines lines = lines_of(text, size);
    if (lines.count == 0) {
        why.say("empty");
        return false;
    }
    *settings = DoorSettings{};
    if (port_of(lines.line[0]) >= 0) return parse_door_sys(lines, settings, why);
    if (lines.count >= 4 && port_of(lines.line[3]) >= 0) return parse_dorinfo(lines, settings, why);
    return parse_door32_sys(lines, settings, why);
}

#if __STDC_HOSTED__
bool parse_drop_file(const std::string& text, DoorSettings* settings, std::string* why) {
    char reason[DROP_FILE_WHY_ROOM];
    if (read_drop_file(text.data(), text.size(), settings, reason, sizeof reason)) return true;
    *why = reason;
    return false;
}
#endif
