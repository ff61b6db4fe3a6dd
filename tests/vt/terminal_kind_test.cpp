/*
 * Tests how the terminal's colour depth and character set are chosen from environment values and
 * locale names, and how the 16 DOS colours map to the 256-colour palette. The functions are called
 * with plain strings, so no test reads or changes the real environment.
 */
#include <gtest/gtest.h>

#include "../../platform/vt/terminal_kind.h"

namespace {

// COLORTERM is tried first, then a 256color ending in TERM, then 16 colours; null and empty values
// count as unset.
TEST(TerminalKind, ColourModeFromTheEnvironment) {
    EXPECT_EQ(colour_mode_for("truecolor", "xterm"), ColourMode::TRUE_COLOUR);
    EXPECT_EQ(colour_mode_for("24bit", nullptr), ColourMode::TRUE_COLOUR);
    EXPECT_EQ(colour_mode_for(nullptr, "xterm-256color"), ColourMode::PALETTE_256);
    EXPECT_EQ(colour_mode_for("", "screen-256color"), ColourMode::PALETTE_256);
    EXPECT_EQ(colour_mode_for(nullptr, "xterm"), ColourMode::ANSI_16);
    EXPECT_EQ(colour_mode_for(nullptr, nullptr), ColourMode::ANSI_16);
    // Inside GNU screen COLORTERM is the outer terminal's; inside tmux in
    // screen, or screen in tmux, tmux passes 24-bit colour on.
    EXPECT_EQ(colour_mode_for("truecolor", "screen", "1.pts-0.host"), ColourMode::ANSI_16);
    // With COLORTERM disregarded, TERM still decides, so 256 colours remain available.
    EXPECT_EQ(colour_mode_for("truecolor", "screen-256color", "1.pts-0.host"), ColourMode::PALETTE_256);
    EXPECT_EQ(colour_mode_for("truecolor", "tmux-256color", "1.pts-0.host", "/tmp/tmux-0/default,1,0"),
              ColourMode::TRUE_COLOUR);
    EXPECT_EQ(colour_mode_for("truecolor", "xterm", ""), ColourMode::TRUE_COLOUR) << "an empty STY is no screen";
}

// Spellings with and without hyphens are accepted. The C locale's ASCII name and an empty name
// still give UTF-8, while a set with no glyph table of its own, such as KOI8-R, falls back to
// ASCII.
TEST(TerminalKind, GlyphsFromTheCharacterSet) {
    EXPECT_EQ(glyph_set_for("UTF-8"), GlyphSet::UTF8);
    EXPECT_EQ(glyph_set_for("utf8"), GlyphSet::UTF8);
    EXPECT_EQ(glyph_set_for("ANSI_X3.4-1968"), GlyphSet::UTF8);
    EXPECT_EQ(glyph_set_for(""), GlyphSet::UTF8);
    EXPECT_EQ(glyph_set_for("CP437"), GlyphSet::CP437);
    EXPECT_EQ(glyph_set_for("IBM437"), GlyphSet::CP437);
    EXPECT_EQ(glyph_set_for("ISO-8859-1"), GlyphSet::LATIN1);
    EXPECT_EQ(glyph_set_for("ISO8859-15"), GlyphSet::LATIN9);
    EXPECT_EQ(glyph_set_for("CP1252"), GlyphSet::CP1252);
    EXPECT_EQ(glyph_set_for("ISO-8859-5"), GlyphSet::ASCII);
    EXPECT_EQ(glyph_set_for("KOI8-R"), GlyphSet::ASCII);
    // The codeset is the part after the dot and before any @ modifier.
    EXPECT_STREQ(codeset_of_locale_name("en_US.ISO-8859-1"), "ISO-8859-1");
    EXPECT_STREQ(codeset_of_locale_name("de_DE.UTF-8@euro"), "UTF-8");
    EXPECT_STREQ(codeset_of_locale_name("C"), "");
}

TEST(TerminalKind, NearestPaletteEntries) {
    EXPECT_EQ(palette_entry_for(0), 16);    // 000000
    EXPECT_EQ(palette_entry_for(15), 231);  // ffffff
    // In the colour cube an entry is 16 + 36r + 6g + b, with levels 00, 5f, 87, af, d7 and ff.
    // 5f5fff has steps 1, 1 and 5, giving 63.
    EXPECT_EQ(palette_entry_for(9), 63);    // 5f5fff for 5555ff
    // The grey ramp starts at 232 with 08 and rises by 10. Grey 88 is 3 away from 85, the cube's
    // 95 is 10 away, so 240 wins.
    EXPECT_EQ(palette_entry_for(8), 240);   // 585858 for 555555
    EXPECT_EQ(palette_entry_for(7), 248);   // a8a8a8 for aaaaaa
    // Entries 0 to 15 vary with the user's colour scheme, so they must not be chosen.
    for (int colour = 0; colour < 16; ++colour) EXPECT_GE(palette_entry_for(colour), 16);
}

}  // namespace
