// SETMODE 40 | SETMODE 50: leaves the screen in 40-column text, or in
// 80-column text of 50 rows (the VGA's 8-by-8 font).
#include "../../platform/dos/bios.h"

extern "C" [[noreturn]] void dos_entry() {
    // The command tail, at offset 0x81 of the PSP: " 40" or " 50".
    uint8_t first = peek_byte(code_segment(), 0x82);
    if (first == '4') {
        video_call(0x0001);
    } else {
        video_call(0x0003);
        video_call(0x1112, 0);
    }
    dos_exit(0);
}
