#include "terminal_kind.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

const Rgb VGA_COLOURS[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {

std::string normalised(const char* text) {
    std::string result;
    for (; text != nullptr && *text != '\0'; ++text)
        if (std::isalnum(static_cast<unsigned char>(*text)))
            result += static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
    return result;
}

Rgb palette_colour(int entry) {
    if (entry >= 232) {
        int level = 8 + 10 * (entry - 232);
        return Rgb{level, level, level};
    }
    static const int LEVELS[6] = {0, 95, 135, 175, 215, 255};
    int cube = entry - 16;
    return Rgb{LEVELS[cube / 36], LEVELS[cube / 6 % 6], LEVELS[cube % 6]};
}

}  // namespace

ColourMode colour_mode_for(const char* colorterm, const char* term, const char* sty, const char* tmux) {
    bool inside_gnu_screen = sty != nullptr && *sty != '\0' && (tmux == nullptr || *tmux == '\0');
    std::string depth = inside_gnu_screen ? "" : normalised(colorterm);
    if (depth == "TRUECOLOR" || depth == "24BIT") return ColourMode::TRUE_COLOUR;
    if (term != nullptr && std::strstr(term, "256") != nullptr) return ColourMode::PALETTE_256;
    return ColourMode::ANSI_16;
}

GlyphSet glyph_set_for(const char* codeset) {
    std::string name = normalised(codeset);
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
    static thread_local std::string codeset;
    codeset.assign(dot + 1);
    codeset = codeset.substr(0, codeset.find('@'));
    return codeset.c_str();
}

namespace {

int nearest_palette_entry(int dos_colour) {
    const Rgb& wanted = VGA_COLOURS[dos_colour & 15];
    int best = 16;
    long best_distance = -1;
    for (int entry = 16; entry < 256; ++entry) {
        Rgb c = palette_colour(entry);
        long distance = long(c.red - wanted.red) * (c.red - wanted.red) +
                        long(c.green - wanted.green) * (c.green - wanted.green) +
                        long(c.blue - wanted.blue) * (c.blue - wanted.blue);
        if (best_distance < 0 || distance < best_distance) {
            best = entry;
            best_distance = distance;
        }
    }
    return best;
}

}  // namespace

int palette_entry_for(int dos_colour) {
    static const struct Entries {
        int of[16];
        Entries() {
            for (int colour = 0; colour < 16; ++colour) of[colour] = nearest_palette_entry(colour);
        }
    } entries;
    return entries.of[dos_colour & 15];
}
