// IEEE 754 single and double precision in integer code, for processors
// without a coprocessor: the few operations the program uses, rounded to
// nearest with ties to even exactly as the hardware rounds. Values travel
// as their bit patterns. Pure: builds and is tested on any host.
#pragma once
#include <stdint.h>

uint32_t single_of_int(int32_t value);
int32_t int_of_single(uint32_t single);  // toward zero; out of range gives INT32_MIN
int32_t int_of_double(uint64_t x);       // toward zero; out of range gives INT32_MIN
uint32_t single_add(uint32_t a, uint32_t b);
uint32_t single_divide(uint32_t a, uint32_t b);
uint64_t double_of_single(uint32_t single);
uint64_t double_add(uint64_t a, uint64_t b);

// -1 below, 0 equal, 1 above, 2 unordered (a NaN on either side).
int single_compare(uint32_t a, uint32_t b);
int double_compare(uint64_t a, uint64_t b);
