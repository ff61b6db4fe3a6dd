/*
 * Instantiates the shared templates for std::string, so the hosted door's callers need only the
 * plain declarations.
 */
#include "ascii_text.h"

#include "ascii_text_impl.h"

void render_ascii(AsciiView& view, const TextScreen& screen, uint32_t changed_rows, std::string& out) {
    ascii_render::render_ascii(view, screen, changed_rows, out);
}

void finish_ascii(AsciiView& view, std::string& out) { ascii_render::finish_ascii(view, out); }
