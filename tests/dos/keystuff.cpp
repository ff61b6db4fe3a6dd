// KEYSTUFF ssCC ssCC ...: puts keyboard entries (scan code, character
// code, in hex) into the BIOS keyboard buffer, as if typed.
#include "test_bios.h"

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

extern "C" [[noreturn]] void dos_entry() {
    uintptr_t psp_tail = 0x80;  // the command tail: a length, then the text
    asm("" : "+r"(psp_tail));
    int length = *reinterpret_cast<const uint8_t*>(psp_tail);
    const char* tail = reinterpret_cast<const char*>(psp_tail + 1);
    uint16_t entry = 0;
    int digits = 0;
    for (int i = 0; i <= length; ++i) {
        int digit = i < length ? hex_digit(tail[i]) : -1;
        if (digit >= 0) {
            entry = uint16_t(entry << 4 | digit);
            ++digits;
        } else if (digits == 4) {
            if (keyboard_stuff_key(entry) != 0) dos_exit(1);
            entry = 0;
            digits = 0;
        } else {
            digits = 0;
            entry = 0;
        }
    }
    dos_exit(0);
}
