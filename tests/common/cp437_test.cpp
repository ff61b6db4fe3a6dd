/*
 * Checks the code page 437 table in both directions, the UTF-8 encoder and the choice of bytes for
 * Latin codesets. The forward table must give distinct glyphs, as the way back from a glyph to its
 * byte relies on that.
 */
#include <gtest/gtest.h>

#include <set>

#include "../../platform/common/cp437.h"

namespace {

std::string utf8(uint32_t code_point) {
    std::string out;
    append_utf8(out, code_point);
    return out;
}

TEST(Cp437, DrawingBytesShowTheirGlyphs) {
    EXPECT_EQ(CP437_TO_UNICODE[0xC4], 0x2500);
    EXPECT_EQ(CP437_TO_UNICODE[0xFD], 0x00B2);
    EXPECT_EQ(CP437_TO_UNICODE[0x7F], 0x2302);
    EXPECT_EQ(CP437_TO_UNICODE[0xDB], 0x2588);
    EXPECT_EQ(CP437_TO_UNICODE[0x01], 0x263A);
    EXPECT_EQ(CP437_TO_UNICODE[0xFF], 0x00A0);
    // From the space to the tilde the code page agrees with ASCII, so these bytes map to
    // themselves.
    for (int byte = 0x20; byte < 0x7F; ++byte) EXPECT_EQ(CP437_TO_UNICODE[byte], byte);
}

TEST(Cp437, EveryByteHasItsOwnPrintableGlyph) {
    std::set<uint16_t> seen;
    // Byte 0 is left out. The limits below also shut out DEL and the range 0x80 to 0x9F, which
    // Unicode gives to control codes.
    for (int byte = 1; byte < 256; ++byte) {
        uint16_t glyph = CP437_TO_UNICODE[byte];
        EXPECT_GE(glyph, 0x20) << byte;
        EXPECT_TRUE(glyph < 0x7F || glyph >= 0xA0) << "a control for byte " << byte;
        EXPECT_TRUE(seen.insert(glyph).second) << "glyph of byte " << byte << " shown twice";
    }
}

TEST(Cp437, Utf8Encoding) {
    // One case for each encoded length, from one byte to four. The last lies beyond what the
    // 16-bit table can hold.
    EXPECT_EQ(utf8(0x41), "A");
    EXPECT_EQ(utf8(0xB2), "\xc2\xb2");
    EXPECT_EQ(utf8(0x2500), "\xe2\x94\x80");
    EXPECT_EQ(utf8(0x1F600), "\xf0\x9f\x98\x80");
}

TEST(Cp437, UnicodeBackToTheUpperHalf) {
    for (int byte = 0x80; byte < 256; ++byte) EXPECT_EQ(cp437_from_unicode(CP437_TO_UNICODE[byte]), byte);
    EXPECT_EQ(cp437_from_unicode(0x20AC), -1);
    // Only the upper half is looked up, so even a plain letter gives -1.
    EXPECT_EQ(cp437_from_unicode('A'), -1);
}

TEST(Cp437, LatinCodesetsHaveTheirOwnGlyphs) {
    struct { uint32_t code_point; int latin1, latin9, windows; } cases[] = {
        {'A', 'A', 'A', 'A'},
        {0x00B2, 0xB2, 0xB2, 0xB2},  // superscript two
        {0x00B7, 0xB7, 0xB7, 0xB7},  // middle dot
        {0x00A4, 0xA4, -1, 0xA4},    // currency sign: replaced in ISO-8859-15
        {0x00BD, 0xBD, -1, 0xBD},    // one half: replaced too
        {0x20AC, -1, 0xA4, 0x80},    // euro
        {0x2022, -1, -1, 0x95},      // bullet
        {0x0192, -1, -1, 0x83},      // f with hook, code page 437's 0x9F
        {0x2500, -1, -1, -1},        // box drawing: nowhere
        {0x007F, -1, -1, -1},
    };
    for (const auto& c : cases) {
        // The first flag selects the Latin-9 column and the second the Windows one; -1 means the
        // codeset has no byte for it. The euro gives -1, 0xA4 and 0x80 in turn.
        EXPECT_EQ(latin_byte_for(c.code_point, false, false), c.latin1) << std::hex << c.code_point;
        EXPECT_EQ(latin_byte_for(c.code_point, true, false), c.latin9) << std::hex << c.code_point;
        EXPECT_EQ(latin_byte_for(c.code_point, false, true), c.windows) << std::hex << c.code_point;
    }
}

}  // namespace
