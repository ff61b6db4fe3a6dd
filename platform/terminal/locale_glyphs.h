// The glyphs the user's locale can show, as the terminal program writes
// them.
#pragma once
#include "../vt/terminal_kind.h"

// The character set of the program's locale (LC_ALL, LC_CTYPE, LANG),
// also of one the system lacks, which still names the terminal's.
GlyphSet glyphs_of_locale();
