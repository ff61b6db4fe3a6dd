// The 395-character text a marquee pass shows through its 80-column window,
// for the simulated and the end-to-end runs alike: the fixture's message
// between its 80 blanks.
#pragma once
#include <string>

#include "fixture.h"

inline std::string marquee_text() { return std::string(80, ' ') + marquee_fixture() + std::string(80, ' '); }
