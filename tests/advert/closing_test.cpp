#include <gtest/gtest.h>

#include <vector>

#include "../../advert/advert.h"
#include "fixture.h"
#include "sim_helpers.h"

namespace {

struct Frame {
    int row;
    std::string text;  // the whole row
    int colour;        // of the line's own cells
};

// The closing's steps: the updates from the first that ends a line on row
// 21 (the marquee's frames end none). Each step is one update, shown when
// its wait reads the clock: the blanking of row 21 goes with the first
// step, the clear with the first credit step.
std::vector<const sim::Shown*> closing_updates() {
    const auto& shown = sim::machine.shown;
    std::vector<const sim::Shown*> updates;
    size_t start = shown.size();
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].changed_rows == (1u << 20) && shown[i].screen.cursor_row == 22) {
            start = i;
            break;
        }
    for (size_t i = start; i < shown.size(); ++i) updates.push_back(&shown[i]);
    return updates;
}

// What a row shows after a frame: the frame's text over what the row's
// earlier frames left (each line is shorter than the one before it).
std::string overlay(std::string under, const FadeFrame& frame) {
    std::string row = padded_row(frame);
    size_t end = size_t(frame.column - 1) + frame.text.size();
    under.replace(0, end, row, 0, end);
    return under;
}

void expect_whole_closing() {
    std::vector<const sim::Shown*> updates = closing_updates();
    // 18 steps on row 21, 6 credit steps.
    const std::vector<FadeFrame>& fixture = closing_fixture();
    ASSERT_EQ(fixture.size(), 24u);
    ASSERT_EQ(updates.size(), 24u);
    std::vector<Frame> frames;
    std::vector<int> line_lengths;
    std::string rows[26];
    for (std::string& row : rows) row = std::string(80, ' ');
    for (const FadeFrame& step : fixture) {
        rows[step.row] = overlay(rows[step.row], step);
        frames.push_back(Frame{step.row, rows[step.row], step.colour});
        line_lengths.push_back(step.column - 1 + int(step.text.size()));
    }
    for (int f = 0; f < 24; ++f) {
        const sim::Shown& shown = *updates[size_t(f)];
        const Frame& expected = frames[size_t(f)];
        // The first credit step shows the clear with it.
        EXPECT_EQ(shown.changed_rows, f == 18 ? ALL_ROWS : 1u << (expected.row - 1)) << "frame " << f + 1;
        EXPECT_EQ(sim::row_text(shown.screen, expected.row), expected.text) << "frame " << f + 1;
        for (int column = 1; column <= 80; ++column) {
            const Cell& cell = cell_at(shown.screen, expected.row, column);
            if (column <= line_lengths[size_t(f)]) {
                ASSERT_EQ(cell.attribute, expected.colour) << "frame " << f + 1 << " column " << column;
            } else if (cell.glyph != ' ') {
                ASSERT_EQ(cell.attribute, 0) << "frame " << f + 1 << ": an earlier line shows at " << column;
            }
        }
        bool visible = false;
        for (int column = 1; column <= 80; ++column) {
            const Cell& cell = cell_at(shown.screen, expected.row, column);
            visible = visible || (cell.glyph != ' ' && cell.attribute != 0);
        }
        EXPECT_EQ(visible, expected.colour != 0) << "frame " << f + 1;
        if (f < 18) {
            for (int row : {3, 12, 19}) EXPECT_NE(sim::row_text(shown.screen, row), std::string(80, ' '));
        }
        // Every step is followed by its wait.
        long next = f + 1 < 24 ? updates[size_t(f + 1)]->clock_readings : sim::machine.clock_readings;
        EXPECT_GE(next - shown.clock_readings, 11) << "frame " << f + 1 << " waited";
    }
    for (int row = 2; row <= 25; ++row)
        EXPECT_EQ(sim::row_text(updates[18]->screen, row), std::string(80, ' ')) << "cleared between the stages: " << row;
    const TextScreen& end = updates.back()->screen;
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(sim::row_text(end, row), std::string(80, ' ')) << row;
    const sim::Machine& m = sim::machine;
    EXPECT_EQ(m.released_row, 4);
    EXPECT_EQ(m.released_column, 1);
    EXPECT_EQ(m.exit_status, 0);
    EXPECT_EQ(m.report, "");
    EXPECT_TRUE(m.break_check);
}

TEST(Closing, AfterMarqueeFrames) {
    sim::run(run_advert, [](sim::Machine& m) {
        for (int i = 0; i < 100; ++i) m.keys.push_back(KeyEntry{'x', 0});
        m.keys.push_back(escape_key());
    });
    expect_whole_closing();
}

TEST(Closing, EscapeBeforeAnyFrame) {
    sim::run(run_advert, [](sim::Machine& m) { m.keys.push_back(escape_key()); });
    expect_whole_closing();
}

TEST(Closing, ReadsNoKeys) {
    sim::run(run_advert, [](sim::Machine& m) { m.keys = {KeyEntry{'x', 0}, escape_key(), escape_key(), KeyEntry{'y', 0}}; });
    expect_whole_closing();
    EXPECT_EQ(sim::machine.key_checks, 2) << "one check before the pass, one after its frame";
    EXPECT_EQ(sim::machine.keys.size(), 2u) << "keys typed later stay in the buffer";
}

TEST(Closing, EndsWithWhiteInForce) {
    sim::run(run_advert, [](sim::Machine& m) { m.keys.push_back(escape_key()); });
    const TextScreen& end = sim::machine.shown.back().screen;
    EXPECT_EQ(end.foreground, 15);
    EXPECT_EQ(end.cursor_row, 3) << "the last update is the last credit step";
}

}  // namespace
