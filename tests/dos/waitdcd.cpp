// WAITDCD [OFF | BYTE]: waits up to 30 seconds for COM1's carrier detect,
// as a board waits for a call before it starts a door; with OFF, for the
// carrier to drop, as a board keeps the line until the caller hangs up;
// with BYTE, for a byte from the line (read away), as a board on a cable
// without carrier detect waits for the caller's first key. Errorlevel 0
// once it came, 1 when it never did.
#include "../../platform/dos/bios.h"

namespace {

uint8_t in_byte(uint16_t address) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(address));
    return value;
}

}  // namespace

extern "C" [[noreturn]] void dos_entry() {
    volatile uintptr_t tail_at = 0x80;
    const volatile char* tail = reinterpret_cast<const volatile char*>(tail_at);
    char mode = tail[0] > 1 ? tail[2] : 'C';  // the argument's first letter: O, B, or none
    uint16_t base = peek_word(0x40, 0);
    uint32_t start = timer_ticks();
    while (base != 0 && timer_ticks() - start < 30 * 18) {
        bool carrier = (in_byte(uint16_t(base + 6)) & 0x80) != 0;
        if (mode == 'B' && (in_byte(uint16_t(base + 5)) & 1)) {
            in_byte(base);
            dos_exit(0);
        }
        if ((mode == 'C' && carrier) || (mode == 'O' && !carrier)) dos_exit(0);
        asm volatile("sti\n\thlt");
    }
    dos_exit(1);
}
