/*
 * Instantiates the encoder templates of renderer_impl.h for std::string, so callers of renderer.h
 * get plain functions without including the templates.
 */
#include "renderer.h"

#include "renderer_impl.h"

void render_rows(TerminalView& view, const TextScreen& screen, uint32_t changed_rows, std::string& out) {
    vt_render::render_rows(view, screen, changed_rows, out);
}

void append_pen(std::string& out, uint8_t attribute, ColourMode colours, Dialect dialect) {
    vt_render::append_pen(out, attribute, colours, dialect);
}

void append_move(std::string& out, int row, int column) { vt_render::append_move(out, row, column); }
