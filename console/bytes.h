// A read-only window onto bytes held elsewhere: the fixed texts, and the
// contents of a ByteString while it is alive.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct ByteView {
    const char* bytes;
    int16_t length;

    constexpr uint8_t at(int16_t index) const { return static_cast<uint8_t>(bytes[index]); }
};

// A view of a string literal, without its terminating zero.
template <size_t N>
constexpr ByteView view(const char (&literal)[N]) {
    return ByteView{literal, static_cast<int16_t>(N - 1)};
}

// Fixed-size text built at compile time, for rows made of one repeated byte.
template <int N>
struct FixedText {
    char bytes[N];

    constexpr ByteView text() const { return ByteView{bytes, N}; }
};

template <int N>
constexpr FixedText<N> repeated(char byte) {
    FixedText<N> result{};
    for (int i = 0; i < N; ++i) result.bytes[i] = byte;
    return result;
}
