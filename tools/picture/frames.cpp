// A whole run of the advertisement on the simulated machine, as the frames
// of the README's picture: the title, eight seconds of marquee, Escape, the
// closing and the credits. Prints a line a screen update: the time in
// hundredths of a second since the start, then the 25 rows as hexadecimal
// glyph and attribute pairs, 80 cells a row.
#include <cstdio>

#include "../../advert/advert.h"
#include "../../platform/sim/sim_platform.h"

int main() {
    sim::run(run_advert, [](sim::Machine& m) {
        m.idle_moves_clock = true;
        m.hundredths_per_reading = 0;
        m.on_reading = [](long) {
            if (sim::machine.clock_hundredths >= 800 && sim::machine.keys.empty() && !sim::machine.shown.empty())
                sim::machine.keys.push_back(ESCAPE_ENTRY);
        };
    });
    for (const sim::Shown& shown : sim::machine.shown) {
        std::printf("%ld", shown.clock_hundredths);
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            std::printf(" ");
            for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
                const Cell& cell = cell_at(shown.screen, row, column);
                std::printf("%02x%02x", cell.glyph, cell.attribute);
            }
        }
        std::printf("\n");
    }
}
