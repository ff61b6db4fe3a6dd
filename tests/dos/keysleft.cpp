// KEYSLEFT: writes KEYS.TXT: the entries left in the BIOS keyboard buffer,
// each as four hexadecimal digits (scan code, character) and a blank, and
// the BIOS's Ctrl-Break flag (0040:0071's top bit) as "break" after them
// when it is set. Takes the entries out.
#include "test_bios.h"

namespace {

char text[128];

void hex4(int at, uint16_t value) {
    static const char DIGITS[] = "0123456789ABCDEF";
    for (int i = 0; i < 4; ++i) text[at + i] = DIGITS[value >> (12 - 4 * i) & 15];
}

}  // namespace

extern "C" [[noreturn]] void dos_entry() {
    int length = 0;
    while (length < 120 && keyboard_has_key(0x01)) {
        hex4(length, keyboard_take_key(0x00));
        text[length + 4] = ' ';
        length += 5;
    }
    if (peek_byte(0x40, 0x71) & 0x80) {
        static const char BREAK[] = "break";
        for (int i = 0; i < 5; ++i) text[length++] = BREAK[i];
    }
    static const char name[] = "KEYS.TXT";
    Registers file = dos_call(0x3C00, 0, 0, uint16_t(reinterpret_cast<uintptr_t>(name)));
    if (file.carry) dos_exit(1);
    dos_call(0x4000, file.ax, uint16_t(length), uint16_t(reinterpret_cast<uintptr_t>(text)));
    dos_call(0x3E00, file.ax);
    dos_exit(0);
}
