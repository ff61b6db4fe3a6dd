// The title screen as the simulated machine's model holds it, as JSON cells
// (glyph, foreground, background): what the page must show.
#include <cstdio>

#include "../../advert/advert.h"
#include "../../platform/sim/sim_platform.h"

int main() {
    // Empty redirected input: the run ends at the first key check, after
    // the title screen.
    sim::run(run_advert, [](sim::Machine& m) { m.stdin_info = 0; });
    const TextScreen& screen = sim::machine.shown.back().screen;
    std::printf("[");
    for (int row = 1; row <= SCREEN_ROWS; ++row)
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const Cell& cell = cell_at(screen, row, column);
            std::printf("%s{\"glyph\":%d,\"foreground\":%d,\"background\":%d}", row + column > 2 ? "," : "",
                        cell.glyph, cell.attribute & 15, cell.attribute >> 4 & 7);
        }
    std::printf("]\n");
}
