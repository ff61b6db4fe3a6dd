/*
 * Plays the advert to its end on the simulated machine and compares the 24 closing steps with a
 * table written out here. Each test queues keys and runs the advert, then expect_whole_closing
 * finds the closing among the recorded updates and checks text, colours, waits and the state at
 * exit. The tests differ in what comes before the Escape, which must not change the closing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../advert/advert.h"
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
    // Starting from the end means that a run without a closing gives an empty list, which the
    // count of 24 then reports. The pointers refer to the machine's own record, so they are for
    // use before the next run.
    size_t start = shown.size();
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].changed_rows == (1u << 20) && shown[i].screen.cursor_row == 22) {
            start = i;
            break;
        }
    for (size_t i = start; i < shown.size(); ++i) updates.push_back(&shown[i]);
    return updates;
}

std::string padded(ByteView text) {
    std::string row(text.bytes, size_t(text.length));
    // Needs a text of at most 80 bytes, since the subtraction is unsigned and would wrap for a
    // longer one.
    return row + std::string(80 - row.size(), ' ');
}

std::string overlay(std::string under, ByteView text) {
    // Replaces just the cells the new line covers. The phone line writes 47 of the name line's 55
    // columns, so columns 48 to 55 keep the name's last letters.
    under.replace(0, size_t(text.length), text.bytes, size_t(text.length));
    return under;
}

void expect_whole_closing() {
    std::vector<const sim::Shown*> updates = closing_updates();
    // 18 steps on row 21, 6 credit steps.
    ASSERT_EQ(updates.size(), 24u);
    const std::string name = padded(NAME_LINE);
    const std::string phone = overlay(name, PHONE_LINE);
    const std::string call = overlay(phone, CALL_LINE);
    // A line brightens from 8 through 7 to 15, then dims to 0, black on black, before the next is
    // written over it. That last step hides the letters a shorter line leaves behind. The credit
    // lines stop at 15 and stay visible.
    const Frame frames[24] = {
        {21, name, 8}, {21, name, 7}, {21, name, 15}, {21, name, 7}, {21, name, 8}, {21, name, 0},
        {21, phone, 8}, {21, phone, 7}, {21, phone, 15}, {21, phone, 7}, {21, phone, 8}, {21, phone, 0},
        {21, call, 0}, {21, call, 7}, {21, call, 15}, {21, call, 7}, {21, call, 8}, {21, call, 0},
        {1, padded(CREDIT_LINE_1), 8}, {1, padded(CREDIT_LINE_1), 7}, {1, padded(CREDIT_LINE_1), 15},
        {2, padded(CREDIT_LINE_2), 8}, {2, padded(CREDIT_LINE_2), 7}, {2, padded(CREDIT_LINE_2), 15},
    };
    const int line_lengths[24] = {55, 55, 55, 55, 55, 55, 47, 47, 47, 47, 47, 47, 46, 46, 46, 46, 46, 46,
                                  39, 39, 39, 37, 37, 37};
    for (int f = 0; f < 24; ++f) {
        const sim::Shown& shown = *updates[size_t(f)];
        const Frame& expected = frames[f];
        // The first credit step shows the clear with it.
        EXPECT_EQ(shown.changed_rows, f == 18 ? ALL_ROWS : 1u << (expected.row - 1)) << "frame " << f + 1;
        EXPECT_EQ(sim::row_text(shown.screen, expected.row), expected.text) << "frame " << f + 1;
        for (int column = 1; column <= 80; ++column) {
            const Cell& cell = cell_at(shown.screen, expected.row, column);
            // The colour also applies to the blanks inside the line, its indent included. Beyond
            // it, letters left by an earlier line must have attribute 0.
            if (column <= line_lengths[f]) {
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
            // Rows 3, 12 and 19 belong to the title picture, which has to stay up through the 18
            // steps on row 21.
            for (int row : {3, 12, 19}) EXPECT_NE(sim::row_text(shown.screen, row), std::string(80, ' '));
        }
        // Every step is followed by its wait.
        long next = f + 1 < 24 ? updates[size_t(f + 1)]->clock_readings : sim::machine.clock_readings;
        EXPECT_GE(next - shown.clock_readings, 11) << "frame " << f + 1 << " waited";
    }
    // Row 1 is left out because the first credit line is drawn in the same update as the clear.
    for (int row = 2; row <= 25; ++row)
        EXPECT_EQ(sim::row_text(updates[18]->screen, row), std::string(80, ' ')) << "cleared between the stages: " << row;
    const TextScreen& end = updates.back()->screen;
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(sim::row_text(end, row), std::string(80, ' ')) << row;
    const sim::Machine& m = sim::machine;
    // One row below where the last update leaves the cursor, so both credit lines stay clear of
    // what is written next.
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
    // A failed ASSERT inside the helper returns from the helper only, so the two key counts below
    // are still checked.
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
