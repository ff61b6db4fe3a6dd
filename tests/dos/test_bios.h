// BIOS services only the DOS tests' programs use, beside the program's own.
#pragma once
#include "../../platform/dos/bios.h"

// Puts a key into the BIOS keyboard buffer, as if typed.
inline uint16_t keyboard_stuff_key(uint16_t scan_and_character) {
    uint16_t ax = 0x0500;
    uint16_t cx = scan_and_character;
    asm volatile("int $0x16" : "+a"(ax), "+c"(cx) : : "cc");
    return ax & 0xFF;  // 0: stored; 1: the buffer is full
}

// Copies words from another segment into the program's.
inline void copy_words_in(void* to, uint16_t segment, uint16_t offset, uint16_t words) {
    uint32_t target = uint32_t(reinterpret_cast<uintptr_t>(to)), source = offset, count = words;
    asm volatile("pushw %%ds\n\tmov %w3, %%ds\n\trep movsw\n\tpopw %%ds"
                 : "+D"(target), "+S"(source), "+c"(count)
                 : "r"(segment)
                 : "memory");
}
