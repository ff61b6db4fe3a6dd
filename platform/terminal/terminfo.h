// What the terminal database says of a terminal type, read from its
// compiled entry as term(5) lays it out, without a curses library: the
// start-up then loads one library less and asks nothing of the terminal.
#pragma once
#include <cstddef>
#include <cstdint>

// The Boolean capabilities' places in a compiled entry.
constexpr int TERMINFO_BCE = 28;  // erases in the background colour

// The Boolean capability at `index` of a compiled entry: false where the
// entry leaves it out, or is not an entry at all. Pure.
bool terminfo_flag(const uint8_t* entry, size_t size, int index);

// True when the terminal erases, inserts and deletes in the background
// colour in force (terminfo's bce). A type without an entry, or no type,
// gives false: painting blanks explicitly is right on every terminal.
bool erases_in_background_colour(const char* term);
