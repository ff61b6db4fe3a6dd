// The door's encoder as TWAD.COM is to build it: freestanding, into a
// buffer of its own.
#include <stddef.h>

#include "../../platform/vt/renderer_impl.h"

struct Buffer {
    char bytes[4096];
    size_t size = 0;
    void append(const char* text, size_t count) {
        for (size_t i = 0; i < count && size < sizeof bytes; ++i) bytes[size++] = text[i];
    }
    Buffer& operator+=(char c) {
        append(&c, 1);
        return *this;
    }
    Buffer& operator+=(const char* text) {
        size_t count = 0;
        while (text[count] != 0) ++count;
        append(text, count);
        return *this;
    }
};

void encode_for_dos(TerminalView& view, const TextScreen& screen, uint32_t rows, Buffer& out);
void encode_for_dos(TerminalView& view, const TextScreen& screen, uint32_t rows, Buffer& out) {
    vt_render::render_rows(view, screen, rows, out);
}
