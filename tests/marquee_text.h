// The 395-character text a marquee pass shows through its 80-column window,
// for the simulated and the end-to-end runs alike.
#pragma once
#include <string>

#include "../advert/texts.h"

inline std::string marquee_text() {
    return std::string(80, ' ') + std::string(MARQUEE_MESSAGE.bytes, size_t(MARQUEE_MESSAGE.length)) +
           std::string(MARQUEE_TAIL.bytes, size_t(MARQUEE_TAIL.length)) + std::string(80, ' ');
}
