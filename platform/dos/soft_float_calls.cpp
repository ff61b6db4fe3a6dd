// The floating-point routines the compiler calls in a build without a
// coprocessor (-msoft-float), over the integer code of soft_float.cpp.
#include "soft_float.h"

namespace {

// What the comparison routines give when a NaN is involved: the answer
// that makes the compiler's test come out false.
int unordered_as(int order, int when_unordered) { return order == 2 ? when_unordered : order; }

}  // namespace

extern "C" {

// Each routine takes and gives its operands as bit patterns, where the
// compiler passes a float or a double: on the stack (regparm 0; an integer
// comes in a register as usual), and a result in EAX or EDX:EAX. A double
// then never sits in a local of its own, which would make the routine
// realign its stack on every call.
#define BITS_ABI __attribute__((regparm(0)))

uint32_t __floatsisf(int32_t value) { return single_of_int(value); }
BITS_ABI int32_t __fixsfsi(uint32_t x) { return int_of_single(x); }
BITS_ABI int32_t __fixdfsi(uint64_t x) { return int_of_double(x); }
BITS_ABI uint32_t __addsf3(uint32_t a, uint32_t b) { return single_add(a, b); }
BITS_ABI uint32_t __subsf3(uint32_t a, uint32_t b) { return single_add(a, b ^ 0x80000000u); }
BITS_ABI uint32_t __divsf3(uint32_t a, uint32_t b) { return single_divide(a, b); }
BITS_ABI uint64_t __extendsfdf2(uint32_t x) { return double_of_single(x); }
BITS_ABI uint64_t __adddf3(uint64_t a, uint64_t b) { return double_add(a, b); }

BITS_ABI int __eqsf2(uint32_t a, uint32_t b) { return single_compare(a, b); }
BITS_ABI int __nesf2(uint32_t a, uint32_t b) { return single_compare(a, b); }
BITS_ABI int __ltsf2(uint32_t a, uint32_t b) { return unordered_as(single_compare(a, b), 1); }
BITS_ABI int __lesf2(uint32_t a, uint32_t b) { return unordered_as(single_compare(a, b), 1); }
BITS_ABI int __gtsf2(uint32_t a, uint32_t b) { return unordered_as(single_compare(a, b), -1); }
BITS_ABI int __gesf2(uint32_t a, uint32_t b) { return unordered_as(single_compare(a, b), -1); }
BITS_ABI int __ltdf2(uint64_t a, uint64_t b) { return unordered_as(double_compare(a, b), 1); }
BITS_ABI int __gtdf2(uint64_t a, uint64_t b) { return unordered_as(double_compare(a, b), -1); }
}
