// DUMP: writes SCREEN.BIN: the 4,000 bytes of the text page on show, then
// the BIOS cursor row and column (0-based), the cursor shape's start and
// end lines, and the BIOS video mode, columns and last row number.
#include "test_bios.h"

namespace {

uint8_t contents[4007];

}  // namespace

extern "C" [[noreturn]] void dos_entry() {
    Registers mode = video_call(0x0F00);
    uint8_t page = uint8_t(mode.bx >> 8);
    uint16_t segment = uint8_t(mode.ax) == 7 ? 0xB000 : 0xB800;
    copy_words_in(contents, segment, peek_word(0x40, 0x4E), 2000);
    Registers cursor = video_call(0x0300, uint16_t(page << 8));
    contents[4000] = uint8_t(cursor.dx >> 8);
    contents[4001] = uint8_t(cursor.dx);
    contents[4002] = uint8_t(cursor.cx >> 8);
    contents[4003] = uint8_t(cursor.cx);
    contents[4004] = peek_byte(0x40, 0x49);
    contents[4005] = peek_byte(0x40, 0x4A);
    contents[4006] = peek_byte(0x40, 0x84);
    static const char name[] = "SCREEN.BIN";
    Registers file = dos_call(0x3C00, 0, 0, uint16_t(reinterpret_cast<uintptr_t>(name)));
    if (file.carry) dos_exit(1);
    dos_call(0x4000, file.ax, sizeof contents, uint16_t(reinterpret_cast<uintptr_t>(contents)));
    dos_call(0x3E00, file.ax);
    dos_exit(0);
}
