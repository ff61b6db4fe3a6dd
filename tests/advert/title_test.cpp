#include <gtest/gtest.h>

#include "../../advert/advert.h"
#include "../../console/console_state.h"
#include "../../console/run.h"
#include "fixture.h"
#include "sim_helpers.h"

namespace {

// The screen as draw_title_screen leaves it; the run then ends at once
// because an empty redirected input ends the first key check.
const TextScreen& title_screen() {
    sim::run(run_advert, [](sim::Machine& m) { m.stdin_redirected = true; });
    return sim::machine.shown.back().screen;
}

TEST(TitleScreen, EveryCell) {
    const TextScreen& screen = title_screen();
    const TitleFixture& title = title_fixture();
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
        EXPECT_EQ(sim::row_text(screen, row), title.glyphs[row - 1]) << "row " << row;
        for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
            const Cell& cell = cell_at(screen, row, column);
            ASSERT_EQ(cell.attribute, title.colour(row, column)) << row << "," << column << ": black background, its colour";
        }
    }
    EXPECT_EQ(console.screen.cursor_row, 23);
    EXPECT_EQ(console.screen.cursor_column, 1);
    EXPECT_EQ(console.screen.foreground, 15);
}

TEST(TitleScreen, DrawnWithoutWaitingAndWithNothingLeftOfBefore) {
    sim::run(run_advert, [](sim::Machine& m) { m.stdin_redirected = true; });
    const sim::Machine& m = sim::machine;
    ASSERT_FALSE(m.shown.empty());
    ASSERT_EQ(m.shown.size(), 1u) << "the whole title in one update";
    EXPECT_EQ(m.shown.front().changed_rows, ALL_ROWS) << "the first update clears every row";
    EXPECT_EQ(m.clock_readings, 0);
    EXPECT_TRUE(m.screen_taken);
    EXPECT_TRUE(m.screen_released);
    EXPECT_EQ(m.released_row, 23);
    EXPECT_EQ(m.released_column, 1);
    EXPECT_EQ(m.exit_status, 0);
    EXPECT_EQ(m.report, "");
    EXPECT_TRUE(m.break_check) << "break checking is back as found";
    EXPECT_EQ(m.break_check_changes, 2);
}

// The title is shown in one update, drawn over the clear: the rows it
// leaves alone keep the clear's light grey.
TEST(TitleScreen, ClearsInTheStartingLightGrey) {
    sim::run(run_advert, [](sim::Machine& m) { m.stdin_redirected = true; });
    const TextScreen& title = sim::machine.shown.front().screen;
    for (int row : {1, 2, 11, 21, 23, 24, 25})
        for (int column = 1; column <= SCREEN_COLUMNS; ++column)
            ASSERT_EQ(cell_at(title, row, column).attribute, 7) << row << "," << column;
}

}  // namespace
