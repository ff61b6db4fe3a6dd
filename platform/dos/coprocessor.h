// The operations of soft_float.h on a coprocessor (a 387, or a 287 beside
// a 386), for a machine that has one: a few instructions each, where the
// integer code takes hundreds. Values travel as their bit patterns.
//
// They expect the control word COPROCESSOR_CONTROL: every exception
// masked, rounding to nearest even, and results rounded to a double's 53
// bits. That gives every double sum correctly rounded (a sum so small that
// it falls among the subnormals is exact). A single result is rounded to
// 53 bits and then to 24 on its store, which for a sum or a quotient of
// two singles is the same as rounding once, 53 being at least 2 * 24 + 2.
//
// Plain x87 instructions in any mode: the host's tests run them too.
#pragma once
#include <stdint.h>

constexpr uint16_t COPROCESSOR_CONTROL = 0x027F;

// DOS: whether a coprocessor is there to use (it then takes the control
// word above), and giving back the control word it had, at the end.
bool take_coprocessor();
void release_coprocessor();

inline void set_coprocessor_control(uint16_t control) { asm volatile("fldcw %0" : : "m"(control)); }

inline uint32_t coprocessor_single_add(uint32_t a, uint32_t b) {
    uint32_t sum;
    asm("flds %1\n\tfadds %2\n\tfstps %0" : "=m"(sum) : "m"(a), "m"(b));
    return sum;
}

inline uint32_t coprocessor_single_divide(uint32_t a, uint32_t b) {
    uint32_t quotient;
    asm("flds %1\n\tfdivs %2\n\tfstps %0" : "=m"(quotient) : "m"(a), "m"(b));
    return quotient;
}

inline uint64_t coprocessor_double_of_single(uint32_t single) {
    uint64_t widened;
    asm("flds %1\n\tfstpl %0" : "=m"(widened) : "m"(single));
    return widened;
}

inline uint64_t coprocessor_double_add(uint64_t a, uint64_t b) {
    uint64_t sum;
    asm("fldl %1\n\tfaddl %2\n\tfstpl %0" : "=m"(sum) : "m"(a), "m"(b));
    return sum;
}

// -1 below, 0 equal, 1 above, 2 unordered, from the condition bits that a
// comparison leaves in the status word: C3 (equal), C2 and C0 (below).
inline int order_of_status(uint16_t status) {
    constexpr uint16_t C0 = 0x0100, C2 = 0x0400, C3 = 0x4000;
    if (status & C2) return 2;
    if (status & C3) return 0;
    return (status & C0) ? -1 : 1;
}

inline int coprocessor_single_compare(uint32_t a, uint32_t b) {
    uint16_t status;
    asm("flds %1\n\tfcomps %2\n\tfnstsw %0" : "=a"(status) : "m"(a), "m"(b));
    return order_of_status(status);
}

inline int coprocessor_double_compare(uint64_t a, uint64_t b) {
    uint16_t status;
    asm("fldl %1\n\tfcompl %2\n\tfnstsw %0" : "=a"(status) : "m"(a), "m"(b));
    return order_of_status(status);
}
