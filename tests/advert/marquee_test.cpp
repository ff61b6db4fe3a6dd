/*
 * Runs the whole advert, or wait_frame alone, on the simulated machine and judges marquee frames,
 * key checks and waits by what the machine recorded. A test loads keys or a clock script first,
 * then reads sim::machine, which holds the last run. One key is checked before a pass and one
 * after each frame, so within the first pass the number of keys ahead of the Escape is the number
 * of frames. The marquee and the closing both draw on row 21; a cursor on row 22 marks where the
 * closing takes over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../../advert/advert.h"
#include "../../advert/pacing.h"
#include "../../console/byte_string.h"
#include "fixture.h"
#include "sim_helpers.h"

namespace {

// A whole run in which Escape waits behind `others` other keys.
void run_with_escape_behind(int others, const std::function<void(sim::Machine&)>& more = {}) {
    // The extra setup runs after the keys are queued, so it can add clock settings or hooks
    // without disturbing the count of keys ahead of the Escape.
    sim::run(run_advert, [&](sim::Machine& m) {
        for (int i = 0; i < others; ++i) m.keys.push_back(KeyEntry{'x', 0x2D});
        m.keys.push_back(escape_key());
        if (more) more(m);
    });
}

// The marquee frames of the last run: the updates of row 21 before the
// closing's first line (the frames end no line).
std::vector<std::string> marquee_frames() {
    std::vector<std::string> frames;
    for (const sim::Shown* shown : updates_of_row(MARQUEE_ROW)) {
        std::string row = row21(*shown);
        // A marquee frame leaves the cursor on its own row, while a closing step ends its line and
        // moves it to row 22. Without this stop the closing's 18 steps on row 21 would be counted
        // as frames.
        if (shown->screen.cursor_row == 22) break;  // the closing's first step
        frames.push_back(row);
    }
    return frames;
}

TEST(Marquee, APassShowsTheTextThroughAnEightyColumnWindow) {
    // Checks: 1 before the pass, 315 after its frames, 1 before the next
    // pass, then 5 more frames.
    run_with_escape_behind(321);
    std::vector<std::string> frames = marquee_frames();
    ASSERT_EQ(frames.size(), 320u);
    const std::string text = marquee_text();
    ASSERT_EQ(text.size(), 395u);
    // Frame p shows the 80 characters from offset p - 1. Frame 1 is the 80 leading blanks, frame 2
    // brings in the first letter at the right edge, and frame 81 has it at the left edge.
    for (int p = 1; p <= 315; ++p) EXPECT_EQ(frames[p - 1], text.substr(p - 1, 80)) << "frame " << p;
    const std::string blank(80, ' ');
    EXPECT_EQ(frames[0], blank);
    EXPECT_EQ(frames[1], blank.substr(0, 79) + "T");
    EXPECT_EQ(frames[80][0], 'T');
    // The 204-byte message and 31-byte tail fill offsets 80 to 314. The tail's two dashes are at
    // 310 and 311, so they leave by the left edge in frames 311 and 312, and from frame 313 on
    // only blanks are in the window.
    EXPECT_EQ(frames[311].substr(0, 2), "- ");
    EXPECT_EQ(frames[310].substr(0, 3), "-- ");
    for (int p : {313, 314, 315, 316}) EXPECT_EQ(frames[p - 1], blank) << "frame " << p;
    for (int p = 316; p <= 320; ++p) EXPECT_EQ(frames[p - 1], frames[p - 316]) << "the next pass starts over";
}

TEST(Marquee, FramesAreWhiteAndNothingElseChanges) {
    run_with_escape_behind(30);
    const TitleFixture& title = title_fixture();
    size_t frames = 0;
    for (const sim::Shown* shown : updates_of_row(MARQUEE_ROW)) {
        if (shown->screen.cursor_row == 22) break;
        ++frames;
        for (int column = 1; column <= 80; ++column)
            ASSERT_EQ(cell_at(shown->screen, MARQUEE_ROW, column).attribute, 15);
        // Eighty characters written with no line end leave the cursor one past the last column,
        // which is also what keeps marquee_frames able to tell frames from closing steps.
        EXPECT_EQ(shown->screen.cursor_column, 81) << "no line end follows a frame";
        for (int row = 1; row <= SCREEN_ROWS; ++row) {
            if (row == MARQUEE_ROW) continue;
            ASSERT_EQ(sim::row_text(shown->screen, row), title.glyphs[row - 1]) << "row " << row;
        }
    }
    EXPECT_EQ(frames, 30u) << "one frame for each key before the Escape";
}

TEST(Marquee, EscapeAlreadyWaitingDrawsNoFrame) {
    run_with_escape_behind(0);
    EXPECT_TRUE(marquee_frames().empty());
}

TEST(Marquee, EscapeBehindKKeysEndsAfterFrameK) {
    // With k = 2 the first key goes to the check before the pass, the second to the one after
    // frame 1, and the Escape is met after frame 2. The empty key buffer then shows that nothing
    // was left behind.
    for (int k : {1, 2, 7, 40}) {
        run_with_escape_behind(k);
        std::vector<std::string> frames = marquee_frames();
        ASSERT_EQ(frames.size(), size_t(k)) << k;
        EXPECT_EQ(frames.back(), marquee_text().substr(size_t(k - 1), 80));
        EXPECT_TRUE(sim::machine.keys.empty());
    }
}

TEST(Marquee, KeysWithoutEscapeAreIgnoredOnePerCheck) {
    sim::run(run_advert, [](sim::Machine& m) {
        m.keys = {KeyEntry{0, 72}, KeyEntry{0, 59}, KeyEntry{3, 0x2E}, KeyEntry{0, 0}, KeyEntry{'q', 0x10},
                  KeyEntry{0, 0x4C}, escape_key()};
    });
    // The Ctrl-Break entry is skipped inside the check that meets it, so
    // six checks take the seven entries: Escape is the sixth.
    EXPECT_EQ(marquee_frames().size(), 5u);
}

TEST(Marquee, EscapeMidPassLeavesThatFrameUntilTheClosing) {
    run_with_escape_behind(57);
    std::vector<const sim::Shown*> updates = updates_of_row(MARQUEE_ROW);
    std::vector<std::string> frames = marquee_frames();
    ASSERT_EQ(frames.size(), 57u);
    std::string name(NAME_LINE.bytes, size_t(NAME_LINE.length));
    // Frames 1 to 57 are updates 0 to 56, so index 57 is the first update after the marquee.
    EXPECT_EQ(row21(*updates[57]), name + std::string(80 - name.size(), ' '))
        << "the closing's first step comes next, on the blanked row";
}

TEST(Marquee, RedirectedInputFeedsTheChecks) {
    sim::run(run_advert, [](sim::Machine& m) {
        m.stdin_redirected = true;
        // The bytes are taken like keys: a before the pass, b after frame 1, and the Escape after
        // frame 2, hence two frames.
        m.input = "ab\x1b";
    });
    EXPECT_EQ(marquee_frames().size(), 2u);
    EXPECT_EQ(sim::machine.exit_status, 0);
}

// Input that ends in the marquee ends the run there; the cursor then waits
// below the picture, not on the marquee row, so the prompt writes over
// nothing.
TEST(Marquee, RedirectedInputEndingInTheMarqueeLeavesTheCursorBelowThePicture) {
    sim::run(run_advert, [](sim::Machine& m) {
        m.stdin_redirected = true;
        m.input = "ab";
    });
    EXPECT_EQ(marquee_frames().size(), 2u);
    EXPECT_EQ(sim::machine.exit_status, 0);
    EXPECT_EQ(sim::machine.released_row, 23);
    EXPECT_EQ(sim::machine.released_column, 1);
}

TEST(Marquee, StringStorageDoesNotGrowFromPassToPass) {
    std::vector<int32_t> used;
    run_with_escape_behind(1000, [&](sim::Machine& m) {
        m.on_reading = [&](long) { used.push_back(string_space_used()); };
    });
    ASSERT_GT(used.size(), 10000u) << "three passes and more";
    // The first 3000 readings set the peak that the rest of the run may not pass, so storage kept
    // from one pass to the next would show as a higher maximum later. The peak must exceed 395
    // because the marquee text alone is that long, which proves the measurement saw it.
    int32_t first_pass_peak = *std::max_element(used.begin(), used.begin() + 3000);
    EXPECT_GT(first_pass_peak, 395);
    EXPECT_EQ(*std::max_element(used.begin(), used.end()), first_pass_peak);
}

// wait_frame against a scripted clock: the readings it took.
std::vector<long> wait_on(const std::vector<long>& hundredths) {
    std::vector<long> taken;
    sim::run([] { wait_frame(); }, [&](sim::Machine& m) {
        m.on_reading = [&, hundredths](long reading) {
            // Readings count from 0. Past the end of the script the clock keeps rising with the
            // reading number, so a wait that outlasts its script still ends and shows up as extra
            // values instead of hanging the test.
            long value = reading < long(hundredths.size()) ? hundredths[size_t(reading)] : hundredths.back() + reading;
            sim::machine.clock_hundredths = value;
            taken.push_back(value);
        };
    });
    return taken;
}

TEST(WaitFrame, EndsAtTheFirstReadingAtLeastAPeriodLater) {
    EXPECT_EQ(wait_on({200, 205, 210, 215, 220}), (std::vector<long>{200, 205, 210, 215}))
        << "2.1 as a single is below 2.0 + 0.1";
    EXPECT_EQ(wait_on({0, 5, 10, 15}), (std::vector<long>{0, 5, 10})) << "exactly the period ends it";
    EXPECT_EQ(wait_on({0, 0, 0, 9, 11}), (std::vector<long>{0, 0, 0, 9, 11}));
}

TEST(WaitFrame, AWaitAcrossMidnightEndsAboutAPeriodLater) {
    const long before = 8640000 - 5;  // 23:59:59.95
    // A single near 86400 moves in steps of 1/128 second, so 86399.95 is held as 86399.953125 and
    // the wait's end lies just past 86400.05. The reading of 5 after midnight therefore falls
    // short and 6 ends the wait.
    std::vector<long> taken = wait_on({before, before + 3, 0, 3, 5, 6, 7});
    EXPECT_EQ(taken, (std::vector<long>{before, before + 3, 0, 3, 5, 6}));
}

TEST(WaitFrame, AClockSetBackDoesNotFreezeTheWait) {
    const long noon = 12 * 360000;
    // The third reading is an hour before the start. Taken as the next day's it lies about 23
    // hours ahead, well past the end, so the wait stops there and the fourth value is not read.
    std::vector<long> taken = wait_on({noon, noon + 2, noon - 360000, noon - 359990});
    EXPECT_EQ(taken.size(), 3u) << "the reading below the start counts as the next day";
}

TEST(WaitFrame, FramesFollowTheClockNotTheLoop) {
    run_with_escape_behind(20, [](sim::Machine& m) { m.hundredths_per_reading = 3; });
    std::vector<const sim::Shown*> updates = updates_of_row(MARQUEE_ROW);
    for (size_t i = 1; i < 20; ++i) {
        long readings = updates[i]->clock_readings - updates[i - 1]->clock_readings;
        EXPECT_EQ(readings, 5) << "0, 3, 6, 9 are short of the period; 12 ends it";
    }
}

}  // namespace

namespace {

TEST(WaitFrame, BetweenReadingsItIdlesUntilTheFrameEnd) {
    std::vector<long> taken = wait_on({200, 205, 210, 215, 220});
    // The first two readings, 2.00 and 2.05, come with no idle between them; the idles follow the
    // second and third readings, and the fourth ends the wait.
    ASSERT_EQ(taken.size(), 4u);
    // 2.11: the first reading at or past 2.0 + 0.1.
    EXPECT_EQ(sim::machine.idles, (std::vector<int32_t>{211, 211})) << "after 2.05 and 2.10, not after 2.15";
    EXPECT_EQ(sim::machine.idle_after_reading, (std::vector<long>{2, 3}));
}

TEST(WaitFrame, AnIdleThatSleepsExactlyEndsTheWaitAtItsNextReading) {
    sim::run([] { wait_frame(); }, [](sim::Machine& m) {
        m.clock_hundredths = 200;
        m.hundredths_per_reading = 0;  // the clock moves only while idling
        m.idle_moves_clock = true;
    });
    EXPECT_EQ(sim::machine.clock_readings, 3) << "the start, one reading short of the end, one at it";
    EXPECT_EQ(sim::machine.idles.size(), 1u);
    EXPECT_EQ(sim::machine.clock_hundredths, 211) << "2.11 is the first reading at or past 2.0 + 0.1";
}

TEST(Marquee, WithAnExactIdleEveryWaitIdlesOnceTowardsItsOwnEnd) {
    run_with_escape_behind(30, [](sim::Machine& m) { m.idle_moves_clock = true; });
    size_t waits = marquee_frames().size() + 24;  // the closing's 24 steps
    EXPECT_EQ(marquee_frames().size(), 30u);
    // 30 frames and 24 closing steps make 54 waits. An equal number of idles, with targets at
    // least 10 hundredths apart, means no wait idled twice towards the same end.
    ASSERT_EQ(sim::machine.idles.size(), waits);
    for (size_t i = 1; i < waits; ++i)
        EXPECT_GE(sim::machine.idles[i] - sim::machine.idles[i - 1], 10) << i << ": hundredths, a frame period";
}

}  // namespace
