// The title screen as the simulated machine's model holds it, for the tests
// of the page and of twad.exe to compare what they show with:
//   title_dump json   JSON cells {glyph, foreground, background}
//   title_dump rows   a line a row of "glyph,colour" cells
#include <cstdio>
#include <cstring>

#include "../advert/advert.h"
#include "../platform/sim/sim_platform.h"

int main(int argc, char** argv) {
    bool json = argc > 1 && std::strcmp(argv[1], "json") == 0;
    if (argc < 2 || (!json && std::strcmp(argv[1], "rows") != 0)) {
        std::fprintf(stderr, "usage: title_dump json|rows\n");
        return 2;
    }
    // Empty redirected input: the run ends at the first key check, after
    // the title screen.
    sim::run(run_advert, [](sim::Machine& m) { m.stdin_redirected = true; });
    const TextScreen& screen = sim::machine.shown.back().screen;
    if (json) std::printf("[");
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const Cell& cell = cell_at(screen, row, column);
            if (json) {
                std::printf("%s{\"glyph\":%d,\"foreground\":%d,\"background\":%d}", row + column > 2 ? "," : "",
                            cell.glyph, cell.attribute & 15, cell.attribute >> 4 & 7);
            } else {
                std::printf("%s%d,%d", column > 1 ? " " : "", cell.glyph, cell.attribute & 15);
            }
        }
        if (!json) std::printf("\n");
    }
    if (json) std::printf("]\n");
}
