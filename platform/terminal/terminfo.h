// What the terminal database says of a terminal type.
#pragma once

// True when the terminal erases, inserts and deletes in the background
// colour in force (terminfo's bce). A type without an entry, or no type,
// gives false: painting blanks explicitly is right on every terminal.
bool erases_in_background_colour(const char* term, int fd);
