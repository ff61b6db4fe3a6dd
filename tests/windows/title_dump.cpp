// The title screen as the simulated machine's model holds it: one line a
// row of "glyph,colour" cells, for the wine tests to compare with.
#include <cstdio>

#include "../../advert/advert.h"
#include "../../platform/sim/sim_platform.h"

int main() {
    sim::run(run_advert, [](sim::Machine& m) { m.stdin_info = 0; });
    const TextScreen& screen = sim::machine.shown.back().screen;
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const Cell& cell = cell_at(screen, row, column);
            std::printf("%s%d,%d", column > 1 ? " " : "", cell.glyph, cell.attribute & 15);
        }
        std::printf("\n");
    }
}
