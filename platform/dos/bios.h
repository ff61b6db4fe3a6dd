// The BIOS and DOS services, as thin inline wrappers around the interrupts.
#pragma once
#include <stdint.h>

struct Registers {
    uint16_t ax, bx, cx, dx;
    bool carry;
};

inline Registers dos_call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    uint16_t carry;
    asm volatile("int $0x21\n\tsbb %w4, %w4"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=r"(carry)
                 :
                 : "cc", "memory");
    return Registers{ax, bx, cx, dx, carry != 0};
}

inline Registers video_call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    asm volatile("push %%bp\n\tint $0x10\n\tpop %%bp"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
                 :
                 : "cc", "memory", "si", "di");
    return Registers{ax, bx, cx, dx, false};
}

// Interrupt 16h: a key waiting (the zero flag clear), or the key taken.
inline bool keyboard_has_key(uint8_t function) {
    uint16_t ax = uint16_t(function << 8);
    uint8_t none;
    asm volatile("int $0x16\n\tsetz %1" : "+a"(ax), "=qm"(none) : : "cc");
    return !none;
}

inline uint16_t keyboard_take_key(uint8_t function) {
    uint16_t ax = uint16_t(function << 8);
    asm volatile("int $0x16" : "+a"(ax) : : "cc");
    return ax;
}

// Interrupt 2Fh, AX 1680h: true when a multitasker took the time slice.
inline bool release_time_slice() {
    uint16_t ax = 0x1680;
    asm volatile("int $0x2f" : "+a"(ax) : : "cc", "memory");
    return (ax & 0xFF) == 0;
}

inline uint8_t peek_byte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("pushw %%es\n\tmov %w1, %%es\n\tmovb %%es:(%w2), %0\n\tpopw %%es"
                 : "=q"(value)
                 : "r"(segment), "b"(offset));
    return value;
}

// The BIOS's count of timer ticks since midnight (0040:006C), read in one
// instruction so that the tick's interrupt cannot come between its halves.
inline uint32_t timer_ticks() {
    uint32_t ticks;
    asm volatile("pushw %%es\n\tmovw $0x40, %w0\n\tmovw %w0, %%es\n\tmovl %%es:0x6C, %0\n\tpopw %%es"
                 : "=&r"(ticks));
    return ticks;
}

inline uint16_t peek_word(uint16_t segment, uint16_t offset) {
    return uint16_t(peek_byte(segment, offset) | peek_byte(segment, uint16_t(offset + 1)) << 8);
}

// Copies words from the program's segment to another one.
inline void copy_words_out(uint16_t segment, uint16_t offset, const void* from, uint16_t words) {
    uint32_t to = offset, source = uint32_t(reinterpret_cast<uintptr_t>(from)), count = words;
    asm volatile("pushw %%es\n\tmov %w3, %%es\n\trep movsw\n\tpopw %%es"
                 : "+D"(to), "+S"(source), "+c"(count)
                 : "r"(segment)
                 : "memory");
}

inline uint16_t code_segment() {
    uint16_t cs;
    asm("mov %%cs, %0" : "=r"(cs));
    return cs;
}

[[noreturn]] inline void dos_exit(uint8_t status) {
    dos_call(uint16_t(0x4C00 | status));
    __builtin_unreachable();
}

// An interrupt vector's handler, and setting it (interrupt 21h, 35h and 25h).
inline void get_vector(uint8_t vector, uint16_t* offset, uint16_t* segment) {
    uint16_t ax = uint16_t(0x3500 | vector), bx = 0, es = 0;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w2\n\tpopw %%es" : "+a"(ax), "+b"(bx), "=r"(es) : : "cc");
    *offset = bx;
    *segment = es;
}

inline void set_vector(uint8_t vector, uint16_t offset, uint16_t segment) {
    uint16_t ax = uint16_t(0x2500 | vector);
    asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds" : "+a"(ax) : "d"(offset), "r"(segment) : "cc");
}
