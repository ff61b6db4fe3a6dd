// The few library routines the compiler may call on its own.
#include <stddef.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
    // The string instruction advances the pointer itself, so the start is kept aside as the return
    // value.
    void* start = to;
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
    return start;
}

void* memmove(void* to, const void* from, size_t count) {
    unsigned char* t = static_cast<unsigned char*>(to);
    const unsigned char* f = static_cast<const unsigned char*>(from);
    // Copying upward is right unless the target starts inside the source. With to = from + 1, a
    // forward copy would overwrite from[1] before reading it, so the loop below runs from the last
    // byte down.
    if (t <= f || t >= f + count) return memcpy(to, from, count);
    while (count-- > 0) t[count] = f[count];
    return to;
}

void* memset(void* to, int value, size_t count) {
    void* start = to;
    asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return start;
}

int memcmp(const void* a, const void* b, size_t count) {
    const unsigned char* x = static_cast<const unsigned char*>(a);
    const unsigned char* y = static_cast<const unsigned char*>(b);
    // Bytes compare unsigned, so 0x80 ranks above 0x7F.
    for (size_t i = 0; i < count; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}
}
