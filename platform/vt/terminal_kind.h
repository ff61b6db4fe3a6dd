// What the terminal can show, from what its environment says.
#pragma once

enum class ColourMode { ANSI_16, PALETTE_256, TRUE_COLOUR };
enum class GlyphSet { UTF8, CP437, LATIN1, LATIN9, CP1252, ASCII };

// COLORTERM "truecolor" or "24bit": 24-bit colour; a TERM naming 256
// colours: the 256-colour palette; otherwise the 16 ANSI colours. Inside
// GNU screen (STY set, TMUX not) COLORTERM does not count: screen passes it
// on from the terminal outside but drops 24-bit colour unless configured
// for it. tmux passes 24-bit colour on.
ColourMode colour_mode_for(const char* colorterm, const char* term, const char* sty = nullptr,
                           const char* tmux = nullptr);

// The character set of a locale: UTF-8 for UTF-8 and for plain ASCII (the
// C and POSIX locales, which remote shells often get in front of a UTF-8
// terminal), raw bytes for CP437 or IBM437, the Latin sets ISO-8859-1,
// ISO-8859-15 and Windows-1252 with their own glyphs where they have them,
// ASCII stand-ins otherwise.
GlyphSet glyph_set_for(const char* codeset);


// The character set named in a locale name such as "en_US.ISO-8859-1",
// for locales the system does not have; "" when it names none.
const char* codeset_of_locale_name(const char* name);

// The 256-colour palette entry nearest to a DOS colour, from entries 16 to
// 255, which themes leave alone.
int palette_entry_for(int dos_colour);

struct Rgb {
    int red, green, blue;
};
extern const Rgb VGA_COLOURS[16];
