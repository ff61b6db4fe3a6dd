// Failure reports, from a sequence of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "../../console/console_state.h"
#include "../../console/run.h"
#include "../../console/screen.h"
#include "../../platform/dos/device_info.h"
#include "../../platform/sim/sim_platform.h"

namespace {

std::function<void()> sequence;

// Compared as a whole, line breaks included, so a change to the wording, spacing or address format
// shows up here.
const char* const REPORT = "\r\nIllegal function call in module TWAD     at address 0001:2345\r\n";

// Runs a sequence that is bound to fail, on a machine arranged by setup. The return value is the
// run's exit status; the report and the other effects are left in sim::machine for the caller to
// check.
int run_failing(const std::function<void(sim::Machine&)>& setup) {
    sequence = [] {
        clear_screen();
        // Rows start at 1, so row 0 is refused and the run ends here with the report.
        locate(0, 1);
    };
    return sim::run(sequence, setup);
}

TEST(Report, RedirectedOutputGetsTheLineAndNoWait) {
    EXPECT_EQ(run_failing([](sim::Machine& m) { m.stdout_redirected = true; }), 1) << "a failure ends with status 1";
    EXPECT_EQ(sim::machine.report, REPORT);
    EXPECT_EQ(sim::machine.key_waits, 0);
    EXPECT_TRUE(sim::machine.break_check) << "break checking is put back";
    EXPECT_TRUE(sim::machine.screen_released);
}

TEST(Report, OnTheConsoleItPromptsAndWaitsForAKey) {
    // An empty setup leaves the simulated machine at its defaults, with neither input nor output
    // redirected, which is the one combination here that prompts and waits.
    EXPECT_EQ(run_failing({}), 1);
    EXPECT_EQ(sim::machine.report, std::string(REPORT) + "\r\nHit any key to return to system<wait>\r\n");
    EXPECT_EQ(sim::machine.key_waits, 1);
}

TEST(Report, OnTheScreenItStartsAtTheCursorAndLeavesTheCursorThere) {
    // The cursor past the right edge of row 5 shows in column 80.
    sequence = [] {
        clear_screen();
        locate(5, 1);
        // Eighty bytes from column 1 fill the row and leave the cursor at column 81, still on row
        // 5.
        print_text(ByteView{"                                                                                ", 80});
        // Column 81 is out of range, so this call fails without moving the cursor. The report
        // therefore starts from row 5, not row 1, with column 81 brought back to 80.
        locate(1, 81);
    };
    sim::run(sequence);
    EXPECT_EQ(sim::machine.report_row, 5);
    EXPECT_EQ(sim::machine.report_column, 80);
    EXPECT_TRUE(sim::machine.screen_released);
    EXPECT_EQ(sim::machine.released_row, 0) << "the cursor stays where the report left it";
}

TEST(Report, RedirectedItLeavesTheScreenAndItsCursorAlone) {
    sequence = [] {
        clear_screen();
        // One byte in column 80 leaves the cursor past the edge but still on row 7, so the end of
        // the run places it at row 8, column 1.
        locate(7, 80);
        print_text(ByteView{"x", 1});
        locate(0, 1);
    };
    sim::run(sequence, [](sim::Machine& m) { m.stdout_redirected = true; });
    EXPECT_EQ(sim::machine.report_row, 0) << "not placed on the screen";
    // The run's end puts the cursor below what was drawn, as every end does.
    EXPECT_EQ(sim::machine.released_row, 8);
    EXPECT_EQ(sim::machine.released_column, 1);
}

// Either redirection is enough to drop the prompt: here the output still goes to the console, but
// there is no keyboard to wait for.
TEST(Report, RedirectedInputAloneMeansNoWait) {
    EXPECT_EQ(run_failing([](sim::Machine& m) { m.stdin_redirected = true; }), 1);
    EXPECT_EQ(sim::machine.report, REPORT);
    EXPECT_EQ(sim::machine.key_waits, 0);
}

TEST(Report, EachBadScreenArgumentFails) {
    // Each value lies just outside its range: rows end at 25, columns run from 1 to 80 and colours
    // from 0 to 31.
    const std::function<void()> calls[] = {
        [] { locate(26, 1); }, [] { locate(1, 0); }, [] { locate(1, 81); }, [] { set_foreground(32); },
        [] { set_foreground(-1); }};
    for (const auto& call : calls) {
        // The call is captured by reference, which holds because sim::run finishes within the same
        // pass of the loop.
        sequence = [&] {
            clear_screen();
            call();
        };
        sim::run(sequence, [](sim::Machine& m) { m.stdout_redirected = true; });
        EXPECT_EQ(sim::machine.report, REPORT);
    }
}

TEST(Report, StartupFailuresWriteOnlyTheirText) {
    struct { uint16_t code; const char* text; } cases[] = {
        {0x9800, "\r\nRequires DOS 2.10 or later\r\n"}, {0x9802, "\r\nOut of memory\r\n"}};
    for (const auto& c : cases) {
        sequence = [] { FAIL() << "the sequence must not start"; };
        EXPECT_EQ(sim::run(sequence, [&](sim::Machine& m) { m.startup_failure = c.code; }), 1);
        EXPECT_EQ(sim::machine.report, c.text);
        // A start-up failure comes before the screen is taken and before break checking is
        // changed, so there must be no trace of either.
        EXPECT_FALSE(sim::machine.screen_taken);
        EXPECT_EQ(sim::machine.break_check_changes, 0) << "nothing to put back";
    }
}

// Before the start-up checks pass, the program's storage may not be there
// at all (DOS gave too little memory), so the start-up failure path must
// neither read nor write it: poisoned, it changes nothing and stays as it was.
TEST(Report, AStartupFailureUsesNoneOfTheProgramsStorage) {
    sequence = [] { FAIL() << "the sequence must not start"; };
    // The fill is not zero, so that clearing the storage would show up as a change just as any
    // other write would.
    std::vector<unsigned char> before(sizeof console, 0xA5);
    sim::run(sequence, [&](sim::Machine& m) {
        m.startup_failure = 0x9802;
        std::memcpy(&console, before.data(), sizeof console);
    });
    EXPECT_EQ(sim::machine.report, "\r\nOut of memory\r\n");
    EXPECT_EQ(std::memcmp(&console, before.data(), sizeof console), 0) << "the console state was written";
    EXPECT_FALSE(sim::machine.screen_taken);
}

// TWAD.COM's reading of DOS's device information word.
TEST(Report, TheRedirectionFlagsFollowTheDeviceBits) {
    // Only a value with bit 7 (a device) and at least one of bits 0 and 1 (console input, console
    // output) counts as not redirected. So 0x84, the NUL device, is redirected, and so is 0x01,
    // where bit 7 is missing.
    struct { uint16_t info; bool redirected; } cases[] = {
        {0x00, true}, {0x80, true}, {0x81, false}, {0x82, false}, {0x83, false}, {0x84, true}, {0x01, true}};
    for (const auto& c : cases) EXPECT_EQ(is_redirected(c.info), c.redirected) << c.info;
}

}  // namespace
