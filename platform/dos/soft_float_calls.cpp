// The floating-point routines the compiler calls in a build without a
// coprocessor (-msoft-float): on the coprocessor when the machine has one,
// otherwise over the integer code of soft_float.cpp.
#include "coprocessor.h"
#include "soft_float.h"

namespace {

// In the program's image rather than its zeroed data: the end of a run
// that was short of memory reads it, and that run has no zeroed data.
[[gnu::section(".data")]] bool coprocessor_there = false;
uint16_t control_at_start;

// What the comparison routines give when a NaN is involved: the answer
// that makes the compiler's test come out false.
int unordered_as(int order, int when_unordered) { return order == 2 ? when_unordered : order; }

int order(uint32_t a, uint32_t b) {
    return coprocessor_there ? coprocessor_single_compare(a, b) : single_compare(a, b);
}

int order(uint64_t a, uint64_t b) {
    return coprocessor_there ? coprocessor_double_compare(a, b) : double_compare(a, b);
}

}  // namespace

bool take_coprocessor() {
    // With EM set in the machine status word, coprocessor instructions
    // trap to a handler that may not be there: none is used.
    uint16_t machine_status;
    asm volatile("smsw %0" : "=r"(machine_status));
    if (machine_status & 4) return false;
    // Without a coprocessor nothing answers: the status word stays as it
    // was, and so does the control word. After an initialization a
    // coprocessor's status is 0, its control 0x37F.
    uint16_t status = 0x5A5A, control = 0, initial = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    asm volatile("fninit\n\tfnstsw %0\n\tfnstcw %1" : "+m"(status), "+m"(initial));
    if ((status & 0xFF) != 0 || (initial & 0x103F) != 0x003F) return false;
    control_at_start = control;
    set_coprocessor_control(COPROCESSOR_CONTROL);
    return coprocessor_there = true;
}

void release_coprocessor() {
    if (coprocessor_there) set_coprocessor_control(control_at_start);
}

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
BITS_ABI uint32_t __addsf3(uint32_t a, uint32_t b) {
    return coprocessor_there ? coprocessor_single_add(a, b) : single_add(a, b);
}
BITS_ABI uint32_t __subsf3(uint32_t a, uint32_t b) { return __addsf3(a, b ^ 0x80000000u); }
BITS_ABI uint32_t __divsf3(uint32_t a, uint32_t b) {
    return coprocessor_there ? coprocessor_single_divide(a, b) : single_divide(a, b);
}
BITS_ABI uint64_t __extendsfdf2(uint32_t x) {
    return coprocessor_there ? coprocessor_double_of_single(x) : double_of_single(x);
}
BITS_ABI uint64_t __adddf3(uint64_t a, uint64_t b) {
    return coprocessor_there ? coprocessor_double_add(a, b) : double_add(a, b);
}

BITS_ABI int __eqsf2(uint32_t a, uint32_t b) { return order(a, b); }
BITS_ABI int __nesf2(uint32_t a, uint32_t b) { return order(a, b); }
BITS_ABI int __ltsf2(uint32_t a, uint32_t b) { return unordered_as(order(a, b), 1); }
BITS_ABI int __lesf2(uint32_t a, uint32_t b) { return unordered_as(order(a, b), 1); }
BITS_ABI int __gtsf2(uint32_t a, uint32_t b) { return unordered_as(order(a, b), -1); }
BITS_ABI int __gesf2(uint32_t a, uint32_t b) { return unordered_as(order(a, b), -1); }
BITS_ABI int __ltdf2(uint64_t a, uint64_t b) { return unordered_as(order(a, b), 1); }
BITS_ABI int __gtdf2(uint64_t a, uint64_t b) { return unordered_as(order(a, b), -1); }
}
