// Reading recorded frames of a simulated run.
#pragma once
#include <string>
#include <vector>

#include "../advert/texts.h"
#include "../platform/sim/sim_platform.h"
#include "marquee_text.h"

// The updates that changed the marquee row alone: one per marquee frame or
// closing step on that row.
inline std::vector<const sim::Shown*> updates_of_row(int row) {
    std::vector<const sim::Shown*> frames;
    for (const sim::Shown& shown : sim::machine.shown)
        if (shown.changed_rows == (1u << (row - 1))) frames.push_back(&shown);
    return frames;
}

inline std::string row21(const sim::Shown& shown) { return sim::row_text(shown.screen, MARQUEE_ROW); }

inline KeyEntry escape_key() { return ESCAPE_ENTRY; }
