// The floating-point routines the compiler calls in a build without a
// coprocessor (-msoft-float), over the integer code of soft_float.cpp.
#include "soft_float.h"

namespace {

// The same bits seen as another type of the same size.
template <class To, class From>
To as(From x) {
    static_assert(sizeof(To) == sizeof(From), "same size");
    To to;
    __builtin_memcpy(&to, &x, sizeof to);
    return to;
}

uint32_t bits(float x) { return as<uint32_t>(x); }
uint64_t bits(double x) { return as<uint64_t>(x); }
float single(uint32_t b) { return as<float>(b); }
double double_of(uint64_t b) { return as<double>(b); }

// What the comparison routines give when a NaN is involved: the answer
// that makes the compiler's test come out false.
int unordered_as(int order, int when_unordered) { return order == 2 ? when_unordered : order; }

}  // namespace

extern "C" {

float __floatsisf(int32_t value) { return single(single_of_int(value)); }
int32_t __fixsfsi(float x) { return int_of_single(bits(x)); }
int32_t __fixdfsi(double x) { return int_of_double(bits(x)); }
float __addsf3(float a, float b) { return single(single_add(bits(a), bits(b))); }
float __subsf3(float a, float b) { return single(single_add(bits(a), bits(b) ^ 0x80000000u)); }
float __divsf3(float a, float b) { return single(single_divide(bits(a), bits(b))); }
double __extendsfdf2(float x) { return double_of(double_of_single(bits(x))); }
double __adddf3(double a, double b) { return double_of(double_add(bits(a), bits(b))); }

int __eqsf2(float a, float b) { return single_compare(bits(a), bits(b)); }
int __nesf2(float a, float b) { return single_compare(bits(a), bits(b)); }
int __ltsf2(float a, float b) { return unordered_as(single_compare(bits(a), bits(b)), 1); }
int __lesf2(float a, float b) { return unordered_as(single_compare(bits(a), bits(b)), 1); }
int __gtsf2(float a, float b) { return unordered_as(single_compare(bits(a), bits(b)), -1); }
int __gesf2(float a, float b) { return unordered_as(single_compare(bits(a), bits(b)), -1); }
int __ltdf2(double a, double b) { return unordered_as(double_compare(bits(a), bits(b)), 1); }
int __gtdf2(double a, double b) { return unordered_as(double_compare(bits(a), bits(b)), -1); }
}
