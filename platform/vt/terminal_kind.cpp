/*
 * Turns environment and locale strings into a colour depth and a character set, comparing names by
 * their letters and digits alone, so that "UTF-8" and "utf8" match.
 */
#include "terminal_kind.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string normalised(const char* text) {
    std::string result;
    for (; text != nullptr && *text != '\0'; ++text)
        if (std::isalnum(static_cast<unsigned char>(*text)))
            result += static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
    return result;
}

}  // namespace

ColourMode colour_mode_for(const char* colorterm, const char* term, const char* sty, const char* tmux) {
    bool inside_gnu_screen = sty != nullptr && *sty != '\0' && (tmux == nullptr || *tmux == '\0');
    // An emptied depth still falls through to TERM: "screen-256color" gets the palette.
    std::string depth = inside_gnu_screen ? "" : normalised(colorterm);
    if (depth == "TRUECOLOR" || depth == "24BIT") return ColourMode::TRUE_COLOUR;
    if (term != nullptr && std::strstr(term, "256") != nullptr) return ColourMode::PALETTE_256;
    return ColourMode::ANSI_16;
}

GlyphSet glyph_set_for(const char* codeset) {
    std::string name = normalised(codeset);
    // A null codeset arrives here as an empty name; "ANSI_X3.4-1968", glibc's name for ASCII, as
    // ANSIX341968.
    if (name == "UTF8" || name.empty() || name == "ANSIX341968" || name == "ASCII" || name == "USASCII")
        return GlyphSet::UTF8;
    if (name == "CP437" || name == "IBM437") return GlyphSet::CP437;
    if (name == "ISO88591" || name == "LATIN1") return GlyphSet::LATIN1;
    if (name == "ISO885915" || name == "LATIN9") return GlyphSet::LATIN9;
    if (name == "CP1252" || name == "WINDOWS1252") return GlyphSet::CP1252;
    return GlyphSet::ASCII;
}

const char* codeset_of_locale_name(const char* name) {
    if (name == nullptr) return "";
    const char* dot = std::strchr(name, '.');
    if (dot == nullptr) return "";
    // The returned pointer stays good only until this thread's next call that finds a dot.
    static thread_local std::string codeset;
    codeset.assign(dot + 1);
    // Drops a modifier: "de_DE.ISO-8859-15@euro" gives "ISO-8859-15"; with no '@', find returns
    // npos and everything stays.
    codeset = codeset.substr(0, codeset.find('@'));
    return codeset.c_str();
}
