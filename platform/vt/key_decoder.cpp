#include "key_decoder.h"

#include "../common/cp437.h"

namespace {

enum NamedKey { UP, DOWN, LEFT, RIGHT, HOME, END, PAGE_UP, PAGE_DOWN, INSERT, DELETE,
                F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, NO_KEY };

// PC scan codes: plain, with Shift, with Ctrl, with Alt.
constexpr uint8_t SCAN_CODES[NO_KEY][4] = {
    {0x48, 0x48, 0x8D, 0x98}, {0x50, 0x50, 0x91, 0xA0}, {0x4B, 0x4B, 0x73, 0x9B},
    {0x4D, 0x4D, 0x74, 0x9D}, {0x47, 0x47, 0x77, 0x97}, {0x4F, 0x4F, 0x75, 0x9F},
    {0x49, 0x49, 0x84, 0x99}, {0x51, 0x51, 0x76, 0xA1}, {0x52, 0x52, 0x92, 0xA2},
    {0x53, 0x53, 0x93, 0xA3},
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {0x85, 0x87, 0x89, 0x8B}, {0x86, 0x88, 0x8A, 0x8C},
};

constexpr int SHIFT = 1, ALT = 2, CTRL = 4;

Decoded need_more() { return Decoded{0, false, {0, 0}}; }
Decoded discard(int count) { return Decoded{count, false, {0, 0}}; }
Decoded key(int count, uint8_t character, uint8_t scan) { return Decoded{count, true, {character, scan}}; }
// The Escape key; what follows it is a key of its own.
Decoded lone_escape() { return key(1, KEY_ESCAPE, SCAN_ESCAPE); }

Decoded named(int count, NamedKey which, int modifiers) {
    if (which == NO_KEY) return discard(count);
    int variant = (modifiers & ALT) ? 3 : (modifiers & CTRL) ? 2 : (modifiers & SHIFT) ? 1 : 0;
    return key(count, 0, SCAN_CODES[which][variant]);
}

// xterm's modifier parameter: 1 + a bit set of Shift, Alt, Ctrl (and Meta,
// taken as Alt).
int modifiers_of(int parameter) {
    if (parameter < 2) return 0;
    int bits = parameter - 1;
    return (bits & 7) | ((bits & 8) ? ALT : 0);
}

NamedKey letter_key(uint8_t final) {
    switch (final) {
        case 'A': return UP;
        case 'B': return DOWN;
        case 'C': return RIGHT;
        case 'D': return LEFT;
        case 'H': return HOME;
        case 'F': return END;
        case 'P': return F1;
        case 'Q': return F2;
        case 'R': return F3;
        case 'S': return F4;
        default: return NO_KEY;
    }
}

// CSI n ~ of the VT220 and rxvt; rxvt's shifted function keys come as
// numbers of their own, reported through shifted.
NamedKey tilde_key(int number, bool* shifted) {
    *shifted = false;
    switch (number) {
        case 1: case 7: return HOME;
        case 2: return INSERT;
        case 3: return DELETE;
        case 4: case 8: return END;
        case 5: return PAGE_UP;
        case 6: return PAGE_DOWN;
        case 11: return F1;
        case 12: return F2;
        case 13: return F3;
        case 14: return F4;
        case 15: return F5;
        case 17: return F6;
        case 18: return F7;
        case 19: return F8;
        case 20: return F9;
        case 21: return F10;
        case 23: return F11;
        case 24: return F12;
        default: break;
    }
    static constexpr struct { int number; NamedKey key; } RXVT_SHIFTED[] = {
        {25, F3}, {26, F4}, {28, F5}, {29, F6}, {31, F7}, {32, F8}, {33, F9}, {34, F10}};
    for (const auto& entry : RXVT_SHIFTED) {
        if (entry.number == number) {
            *shifted = true;
            return entry.key;
        }
    }
    return NO_KEY;
}

// Up to two numeric parameters; false for private or odd parameter bytes.
bool read_parameters(const uint8_t* bytes, int from, int to, int parameters[2], int* count) {
    parameters[0] = parameters[1] = 0;
    *count = from < to ? 1 : 0;
    for (int i = from; i < to; ++i) {
        if (bytes[i] == ';') {
            if (++*count > 2) return false;
        } else if (bytes[i] >= '0' && bytes[i] <= '9') {
            int& parameter = parameters[*count - 1];
            if (parameter < 1000) parameter = parameter * 10 + (bytes[i] - '0');
        } else {
            return false;
        }
    }
    return true;
}

Decoded csi_key(const uint8_t* bytes, int parameters_end, int count, int extra) {
    uint8_t final = bytes[count - 1];
    int parameters[2];
    int parameter_count;
    if (!read_parameters(bytes, 2, parameters_end, parameters, &parameter_count)) return discard(count);
    // A cursor position report, the answer to ESC [ 6 n. xterm's F3 with
    // modifiers has the same shape at row 1; it is the report here, since
    // a report taken for a key would leave the question unanswered.
    if (final == 'R' && parameter_count == 2) return Decoded{count, false, {0, 0}, true};
    int modifiers = (parameter_count == 2 ? modifiers_of(parameters[1]) : 0) | extra;
    switch (final) {
        case 'Z': return parameter_count == 0 ? key(count, 0, 0x0F) : discard(count);
        case 'a': return named(count, UP, SHIFT | extra);
        case 'b': return named(count, DOWN, SHIFT | extra);
        case 'c': return named(count, RIGHT, SHIFT | extra);
        case 'd': return named(count, LEFT, SHIFT | extra);
        case '~': case '$': case '^': case '@': {
            if (parameter_count == 0) return discard(count);
            bool shifted;
            NamedKey which = tilde_key(parameters[0], &shifted);
            if (shifted) modifiers |= SHIFT;
            if (final == '$') modifiers |= SHIFT;
            if (final == '^') modifiers |= CTRL;
            if (final == '@') modifiers |= CTRL | SHIFT;
            return named(count, which, modifiers);
        }
        default:
            if (parameter_count > 0 && parameters[0] > 1) return discard(count);
            return named(count, letter_key(final), modifiers);
    }
}

// ESC [ parameters intermediates final, with rxvt's '$' as a final byte and
// the Linux console's ESC [ [ letter; extra holds modifiers that come from
// before the sequence.
Decoded decode_csi(const uint8_t* bytes, int length, bool complete, int extra) {
    int i = 2;
    if (i < length && bytes[i] == '[') {
        if (length < 4) return complete ? discard(length) : need_more();
        uint8_t letter = bytes[3];
        if (letter >= 'A' && letter <= 'E') return named(4, NamedKey(F1 + (letter - 'A')), extra);
        return discard(letter == KEY_ESCAPE ? 3 : 4);
    }
    if (length == 2 && complete) return lone_escape();  // Escape, then '['
    while (i < length && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
    int parameters_end = i;
    if (i < length && bytes[i] == '$') return csi_key(bytes, parameters_end, i + 1, extra);
    while (i < length && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
    if (i >= MAX_SEQUENCE_BYTES) return discard(i);
    if (i == length) return complete ? discard(length) : need_more();
    uint8_t final = bytes[i];
    if (final == KEY_ESCAPE) return discard(i);
    if (final < 0x40 || final > 0x7E) return discard(i + 1);
    if (parameters_end != i) return discard(i + 1);  // intermediates: no key of ours
    return csi_key(bytes, parameters_end, i + 1, extra);
}

// ESC O final, with an optional modifier digit as older xterms send.
Decoded decode_ss3(const uint8_t* bytes, int length, bool complete, int extra) {
    if (length == 2) return complete ? lone_escape() : need_more();  // Escape, then 'O'

    int i = 2;
    int modifier = 0;
    while (i < length && bytes[i] >= '0' && bytes[i] <= '9' && i < 6) modifier = modifier * 10 + (bytes[i++] - '0');
    if (i == length) return complete ? discard(length) : need_more();
    uint8_t final = bytes[i];
    if (final == KEY_ESCAPE) return discard(i);
    int count = i + 1;
    switch (final) {
        case 'a': return named(count, UP, CTRL | extra);
        case 'b': return named(count, DOWN, CTRL | extra);
        case 'c': return named(count, RIGHT, CTRL | extra);
        case 'd': return named(count, LEFT, CTRL | extra);
        default: return named(count, letter_key(final), modifiers_of(modifier) | extra);
    }
}

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that
// cannot start one.
int utf8_length(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// A UTF-8 character at bytes[0]; code_point is -1 for a malformed one.
Decoded decode_utf8(const uint8_t* bytes, int length, bool complete, long* code_point) {
    *code_point = -1;
    int size = utf8_length(bytes[0]);
    if (size == 0) return discard(1);
    long value = bytes[0] & (0x7F >> size);
    for (int i = 1; i < size; ++i) {
        if (i == length) return complete ? discard(length) : need_more();
        if ((bytes[i] & 0xC0) != 0x80) return discard(i);
        value = value << 6 | (bytes[i] & 0x3F);
    }
    static constexpr long SMALLEST[5] = {0, 0, 0x80, 0x800, 0x10000};
    bool valid = value >= SMALLEST[size] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    if (valid) *code_point = value;
    return discard(size);
}

Decoded decode_character(const uint8_t* bytes, int length, bool complete) {
    uint8_t byte = bytes[0];
    if (byte == 0) return key(1, 0, 0x03);  // Ctrl-@ is the PC's Ctrl-2
    if (byte < 0x80) return key(1, byte, byte == '\r' ? SCAN_ENTER : 0);
    long code_point;
    Decoded decoded = decode_utf8(bytes, length, complete, &code_point);
    int cp437 = code_point < 0 ? -1 : cp437_from_unicode(static_cast<uint32_t>(code_point));
    if (decoded.consumed > 0 && cp437 >= 0) return key(decoded.consumed, static_cast<uint8_t>(cp437), 0);
    return decoded;
}

// ESC before a key's own sequence, as rxvt sends Alt with an arrow or a
// function key: that key with Alt. Before anything else the first ESC is
// the Escape key.
Decoded decode_escaped(const uint8_t* bytes, int length, bool complete) {
    if (length == 2) return complete ? lone_escape() : need_more();
    if (bytes[2] != '[' && bytes[2] != 'O') return lone_escape();
    Decoded inner = bytes[2] == '[' ? decode_csi(bytes + 1, length - 1, complete, ALT)
                                    : decode_ss3(bytes + 1, length - 1, complete, ALT);
    if (inner.consumed == 0) return inner;
    // No key's sequence after all, or the terminal's answer right after an
    // Escape: the first ESC is the Escape key.
    if (inner.report || (inner.has_key && inner.key.character == KEY_ESCAPE)) return lone_escape();
    ++inner.consumed;
    return inner;
}

}  // namespace

Decoded decode_key(const uint8_t* bytes, int length, bool complete) {
    if (length <= 0) return need_more();
    if (bytes[0] != KEY_ESCAPE) return decode_character(bytes, length, complete);
    if (length == 1) return complete ? lone_escape() : need_more();
    switch (bytes[1]) {
        case KEY_ESCAPE: return decode_escaped(bytes, length, complete);
        case '[': return decode_csi(bytes, length, complete, 0);
        case 'O': return decode_ss3(bytes, length, complete, 0);
        // A multiplexer (tmux, GNU screen) holds a lone Escape and sends it
        // with the next key in one write: Escape, then that key. Alt with a
        // key reads the same, and losing the Escape is the worse.
        default: return lone_escape();
    }
}
