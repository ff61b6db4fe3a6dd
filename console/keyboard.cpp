/*
 * Turns the next keyboard entry, or the next byte of redirected input, into the string the
 * sequence receives. The keyboard path returns an empty string when nothing waits, while the
 * redirected path waits for a byte and ends the run when input is exhausted.
 */
#include "keyboard.h"

#include "console_state.h"
#include "platform.h"
#include "run.h"

bool is_reported_scan_code(uint8_t scan) {
    return scan == 0x03 || (scan >= 0x0F && scan <= 0x19) || (scan >= 0x1E && scan <= 0x26) ||
           (scan >= 0x2C && scan <= 0x32) || (scan >= 0x3B && scan <= 0x44) ||
           (scan >= 0x47 && scan <= 0x49) || scan == 0x4B || scan == 0x4D ||
           (scan >= 0x4F && scan <= 0x8C);
}

namespace {

ByteString key_without_character(uint8_t scan) {
    // The entry has already been taken, so an unlisted key is dropped and looks like no key at
    // all.
    if (!is_reported_scan_code(scan)) return ByteString();
    return concat(char_string(0), char_string(scan));
}

}  // namespace

ByteString poll_key() {
    show_changes();
    if (console.stdin_redirected) {
        int byte = platform_read_input_byte();
        if (byte < 0) end_run();
        return char_string(static_cast<int16_t>(byte));
    }
    for (;;) {
        KeyEntry entry;
        if (!platform_take_key(&entry, console.enhanced_keyboard)) return ByteString();
        bool extended_prefix = entry.character == 0xE0 || entry.character == 0xF0;
        // This comes before the character test, which would otherwise return the prefix as a
        // one-byte string.
        if (console.enhanced_keyboard && extended_prefix) return key_without_character(entry.scan);
        if (entry.character != 0) return char_string(entry.character);
        if (entry.scan != 0) return key_without_character(entry.scan);
        // Both zero: the entry Ctrl-Break leaves behind; look past it.
    }
}
