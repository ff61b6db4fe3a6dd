// The VGA's 16 colours, and the 256-colour palette's entries nearest
// them. Freestanding, as the encoder that uses them is.
#include "terminal_kind.h"

// Gives the sixteen colours as red, green and blue from 0 to 255, and finds for each the palette
// entry at the least squared distance. The search runs once per colour, when palette_entry_for is
// first called; after that a call is a table lookup.
const Rgb VGA_COLOURS[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {

Rgb palette_colour(int entry) {
    if (entry >= 232) {
        int level = 8 + 10 * (entry - 232);
        return Rgb{level, level, level};
    }
    static const int LEVELS[6] = {0, 95, 135, 175, 215, 255};
    // Base-6 digits, red highest: entry 130 is cube 114, digits 3, 1, 0, so 175, 95, 0, the
    // nearest to colour 6 (170, 85, 0).
    int cube = entry - 16;
    return Rgb{LEVELS[cube / 36], LEVELS[cube / 6 % 6], LEVELS[cube % 6]};
}

int nearest_palette_entry(int dos_colour) {
    const Rgb& wanted = VGA_COLOURS[dos_colour & 15];
    int best = 16;
    long best_distance = -1;
    // Starts at 16 because palette_colour would index LEVELS below zero for smaller entries.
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
