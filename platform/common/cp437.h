// Code page 437 and Unicode.
#pragma once
#include <stdint.h>

// The glyph each code page 437 byte shows, 0x00-0x1F as their picture
// glyphs (byte 0 as a blank).
extern const uint16_t CP437_TO_UNICODE[256];

// A plain ASCII stand-in for each byte, for terminals with another 8-bit
// character set: a horizontal line as '-', a superscript two as '2'.
extern const char CP437_TO_ASCII[257];

// Into any output that takes chars as a std::string does; a template, so
// that a program that never encodes UTF-8 (twad.exe) links nothing of
// std::string, and TWAD.COM can build it.
template <typename Out>
void append_utf8(Out& out, uint32_t code_point) {
    if (code_point < 0x80) {
        out += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        out += static_cast<char>(0xC0 | code_point >> 6);
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        out += static_cast<char>(0xE0 | code_point >> 12);
        out += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code_point >> 18);
        out += static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code_point & 0x3F));
    }
}

// The code page 437 byte (0x80-0xFF) that shows code_point; -1 when none.
int cp437_from_unicode(uint32_t code_point);

// The byte of a Latin 8-bit character set that shows code_point; -1 when
// the set has no such glyph. latin9 is ISO-8859-15, windows Windows-1252;
// neither: ISO-8859-1.
int latin_byte_for(uint32_t code_point, bool latin9, bool windows);
