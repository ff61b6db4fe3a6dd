#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <set>

#include "../../advert/texts.h"
#include "../../platform/common/cp437.h"
#include "e2e_fixture.h"
#include "fixture.h"
#include "emulators.h"
#include "marquee_text.h"
#include "pty_session.h"

namespace {

const int WHITE = 15, LIGHT_BLUE = 12, DARK_GREY = 8;  // ANSI palette indexes
const int BLACK = 0, DEFAULT = -1;

SessionOptions io(const std::string& input, const std::string& output = "", int rows = 25, int columns = 80) {
    SessionOptions options;
    options.stdin_file = input;
    options.stdout_file = output;
    options.rows = rows;
    options.columns = columns;
    return options;
}

// The title screen, while it runs or, once ended, with the rows below it
// given back in the terminal's own colours.
void expect_title_screen(const PtySession& s, bool ended = false) {
    const TitleFixture& title = title_fixture();
    for (int row = 1; row <= 25; ++row) {
        if (row == 21) continue;  // the marquee's
        EXPECT_EQ(s.row_text(row), title.utf8[row - 1]) << "row " << row;
        for (int column = 1; column <= 80; ++column) {
            ShownCell cell = s.cell(row, column);
            ASSERT_EQ(cell.background, ended && row >= 23 ? DEFAULT : BLACK) << row << "," << column;
            if (title.glyph(row, column) != ' ') {
                ASSERT_EQ(cell.foreground, ansi_colour(title.colour(row, column))) << row << "," << column;
            }
        }
    }
}

void expect_credits(const PtySession& s) {
    EXPECT_EQ(s.row_text(1), padded_row(closing_fixture()[20]));
    EXPECT_EQ(s.row_text(2), padded_row(closing_fixture()[23]));
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            ShownCell cell = s.cell(row, column);
            bool blank = cell.glyph == ' ' || cell.glyph == 0;
            if (row > 2) {
                ASSERT_TRUE(blank) << row << "," << column;
            }
            if (!blank) {
                ASSERT_EQ(cell.foreground, WHITE) << row << "," << column;
            }
            // The credits stay on their black rows; below them the
            // terminal has its own colours back, for the shell.
            ASSERT_EQ(cell.background, row <= 2 ? BLACK : DEFAULT) << row << "," << column;
            if (row > 2) {
                ASSERT_EQ(cell.foreground, DEFAULT) << row << "," << column;
            }
        }
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_EQ(s.cursor_column(), 1);
}

TEST(EndToEnd, TheWholeAdvertisementEndedByEscape) {
    PtySession s(TWAD_PATH);
    ASSERT_TRUE(shows_title(s));
    expect_title_screen(s);
    EXPECT_FALSE(s.cursor_visible());
    // The message enters at the right edge in white.
    ASSERT_TRUE(s.pump_until([&] { return s.cell(21, 77).glyph == 'T'; }, 3000));
    EXPECT_EQ(s.row_text(21), std::string(76, ' ') + "This");
    EXPECT_EQ(s.cell(21, 80).foreground, WHITE);
    // Arrows, F1, Ctrl-C, Ctrl-Z, Ctrl-\ and letters change nothing.
    s.send("\x1b[A\x1bOP\x03\x1a\x1cq\x1b[1;5C");
    s.pump(600);
    EXPECT_EQ(s.wait_exit(0), -1) << "still running";
    expect_title_screen(s);
    std::string row = s.row_text(21);
    EXPECT_NE(row.find("This file"), std::string::npos) << row;
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(8000), 0);
    expect_credits(s);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
    expect_emulators_agree(s, "the whole advertisement");
}

TEST(EndToEnd, KeysTypedDuringTheClosingStayForTheShell) {
    PtySession s(TWAD_PATH);
    ASSERT_TRUE(shows_title(s));
    s.send("\x1b");
    ASSERT_TRUE(s.pump_until([&] { return s.row_text(21).find("The Thistlewickharbor BBS") != std::string::npos; }, 3000));
    s.send("ls\r");
    EXPECT_EQ(s.wait_exit(8000), 0);
    expect_credits(s);
    // Typed while the terminal was raw, so the Enter stays a 13.
    EXPECT_EQ(s.unread_input(), "ls\r") << "left for the shell to read";
}

// Keys come as they arrive: what arrives apart is apart, however soon the
// next check comes.
TEST(EndToEnd, AnEscapeReadBeforeTheNextKeyArrivesEndsTheMarquee) {
    PtySession s(TWAD_PATH);
    ASSERT_TRUE(shows_title(s));
    ASSERT_TRUE(s.send_and_wait_read("\x1b", 3000));
    s.send("x");
    EXPECT_EQ(s.wait_exit(8000), 0);
    expect_credits(s);
}

// A terminal that answers the position question, as real ones do: the
// run is the same, asked about once a second, and no answer is ever a key
// or left for the shell.
TEST(EndToEnd, ATerminalThatAnswersIsAskedOnceASecond) {
    SessionOptions options;
    options.answers = true;
    PtySession s(TWAD_PATH, options);
    ASSERT_TRUE(shows_title(s));
    expect_title_screen(s);
    s.pump(4000);
    EXPECT_EQ(s.wait_exit(0), -1) << "an answer ended the marquee";
    size_t asked = 0;
    for (size_t at = s.output().find("\x1b[6n"); at != std::string::npos; at = s.output().find("\x1b[6n", at + 1))
        ++asked;
    EXPECT_GE(asked, 3u);
    EXPECT_LE(asked, 7u) << "a terminal that keeps up is asked about once a second";
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(8000), 0);
    expect_credits(s);
    s.pump(200);
    EXPECT_EQ(s.unread_input(), "") << "an answer left for the shell";
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
}

// An arrow over a slow link: its ESC, then the rest 10 ms later, is the
// arrow, not the Escape key, for CSI and SS3 alike.
TEST(EndToEnd, AnArrowSplitAfterItsEscapeIsNoEscape) {
    PtySession s(TWAD_PATH);
    ASSERT_TRUE(shows_title(s));
    for (const char* rest : {"[A", "OA", "[1;5C"}) {
        // The program wakes for the ESC at once; the rest comes 10 ms on.
        s.send("\x1b");
        usleep(10000);
        ASSERT_TRUE(s.send_and_wait_read(rest, 3000)) << rest;
        s.pump(100);
    }
    s.pump(300);
    EXPECT_EQ(s.wait_exit(0), -1) << "a split arrow ended the marquee";
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(8000), 0);
}

TEST(EndToEnd, AnAltArrowFromRxvtIsNoEscape) {
    PtySession s(TWAD_PATH);
    ASSERT_TRUE(shows_title(s));
    for (const char* key : {"\x1b\x1b[A", "\x1b\x1bOA", "\x1b\x1b[11~"}) {
        ASSERT_TRUE(s.send_and_wait_read(key, 3000));
    }
    s.pump(400);
    EXPECT_EQ(s.wait_exit(0), -1) << "still running";
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(8000), 0);
}

// Typed one key at a time, each read before the next is typed, while the
// marquee runs; then Escape.
void type_then_escape(PtySession& s, size_t keys) {
    for (size_t key = 0; key < keys; ++key) {
        ASSERT_TRUE(s.send_and_wait_read("k", 3000)) << "key " << key;
        s.pump(12);
    }
    s.send("\x1b");
}

size_t bells(const PtySession& s) { return size_t(std::count(s.output().begin(), s.output().end(), '\a')); }

TEST(EndToEnd, AnEscapeTypedIntoAFullKeyboardBufferEndsTheMarquee) {
    PtySession s(TWAD_PATH);
    ASSERT_TRUE(shows_title(s));
    // Thirty keys and the Escape in one burst, however fast the frames go:
    // the buffer fills, the rest are dropped and the Escape takes the
    // newest key's place.
    ASSERT_TRUE(s.send_and_wait_read(std::string(30, 'k') + "\x1b", 5000));
    EXPECT_EQ(s.wait_exit(8000), 0) << "taken after at most 15 checks";
    expect_credits(s);
    EXPECT_EQ(bells(s), 1u) << "the bell once, when keys start being dropped";
}

TEST(EndToEnd, KeysThatFitTheBufferRingNoBell) {
    PtySession s(TWAD_PATH);
    ASSERT_TRUE(shows_title(s));
    type_then_escape(s, 10);
    EXPECT_EQ(s.wait_exit(8000), 0);
    EXPECT_EQ(bells(s), 0u);
}

TEST(EndToEnd, AFloodRingsTheBellAtMostOnceAFrame) {
    PtySession s(TWAD_PATH);
    ASSERT_TRUE(shows_title(s));
    for (int piece = 0; piece < 20; ++piece) {
        ASSERT_TRUE(s.send_and_wait_read(std::string(100, 'f'), 5000));
        s.pump(30);
    }
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(8000), 0);
    // Some 2,000 keys dropped; a bell goes out with a frame at most, a
    // marquee frame or the closing's first step.
    // Every marquee window row 21 passed through, however the reads came.
    std::vector<RowState> states = replay_row_states(s, 21, true);
    std::set<size_t> windows;
    for (const RowState& state : states)
        if (state.foreground == WHITE && marquee_text().find(state.text) != std::string::npos)
            windows.insert(marquee_text().find(state.text));
    size_t frames = 1 + windows.size();
    EXPECT_GT(bells(s), 0u);
    EXPECT_LE(bells(s), frames);
}

// tmux and GNU screen hold a lone Escape and send it with the next key.
TEST(EndToEnd, EscapeSentWithTheNextKeyInOneWriteEndsTheMarquee) {
    PtySession s(TWAD_PATH);
    ASSERT_TRUE(shows_title(s));
    s.send("\x1bx");
    EXPECT_EQ(s.wait_exit(8000), 0);
    expect_credits(s);
}

// Keys sent with the Escape stay for the shell: the byte right after it is
// read to tell it from a key's sequence (an Escape and a letter is Alt and
// that letter, which counts as Escape), and nothing after that.
TEST(EndToEnd, KeysSentWithTheEscapeStayForTheShell) {
    PtySession s(TWAD_PATH);
    ASSERT_TRUE(shows_title(s));
    ASSERT_TRUE(s.pump_until([&] { return s.row_text(21).find("T") != std::string::npos; }, 3000));
    s.send("\x1bxls\r");
    EXPECT_EQ(s.wait_exit(8000), 0);
    expect_credits(s);
    EXPECT_EQ(s.unread_input(), "ls\r") << "left for the shell to read";
}

// The position in the marquee text of the window row 21 shows.
size_t marquee_position(const std::string& row) { return marquee_text().find(row); }

TEST(EndToEnd, AFloodHoldsEscapeBackByNoMoreThanTheKeyboardBuffer) {
    PtySession s(TWAD_PATH);
    ASSERT_TRUE(shows_title(s));
    long resident_before = s.program_status_field("VmRSS:");
    for (int piece = 0; piece < 10; ++piece) {
        ASSERT_TRUE(s.send_and_wait_read(std::string(500, 'f'), 5000)) << "the flood is read as it comes";
    }
    EXPECT_LT(s.program_status_field("VmRSS:") - resident_before, 64) << "KiB: the flood is dropped, not stored";
    // Two more frames: two keys taken, so the buffer has room again.
    for (int frame = 0; frame < 2; ++frame) {
        std::string before = s.row_text(21);
        ASSERT_TRUE(s.pump_until([&] { return s.row_text(21) != before; }, 3000));
    }
    ASSERT_TRUE(s.pump_until([&] { return s.row_text(21).find_first_not_of(' ') != std::string::npos; }, 10000));
    std::string at_escape = s.row_text(21);
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(8000), 0);
    std::vector<RowState> states = replay_row_states(s, 21);
    std::string last_frame;
    for (const RowState& state : states) {
        if (state.text == padded_row(closing_fixture()[0])) break;
        if (state.foreground == WHITE) last_frame = state.text;
    }
    size_t from = marquee_position(at_escape), to = marquee_position(last_frame);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_LE(to - from, 16u) << "one frame for each of at most 15 buffered keys, and the Escape's";
}

TEST(EndToEnd, InputFromAFileWithEscapeDrawsTwoFramesThenTheClosing) {
    TempFile input("ab\x1b");
    PtySession s(TWAD_PATH, io(input.path()));
    EXPECT_EQ(s.wait_exit(8000), 0);
    expect_credits(s);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
    // Row 21 as it changed, replayed from what the program wrote: blank
    // (the title and frame 1), frame 2, then the closing's first step. The
    // row's blanking before that step may or may not be seen between them,
    // but nothing else is.
    const RowState blank{std::string(80, ' '), -1};
    const RowState frame_2{std::string(79, ' ') + "T", WHITE};
    const RowState name_step{padded_row(closing_fixture()[0]), DARK_GREY};
    // Every state the row passed through holds them in order...
    std::vector<RowState> every = replay_row_states(s, 21, true);
    ASSERT_LE(find_in_order(every, {blank, frame_2, name_step}), every.size()) << "frame 2, then the name in dark grey";
    // ... and the writes as they came show nothing else before the name.
    std::vector<RowState> states = replay_row_states(s, 21);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states[0].text, blank.text);
    size_t after = 1;
    while (after < states.size() && states[after].text != name_step.text) ++after;
    for (size_t i = 1; i < after; ++i) {
        bool expected = states[i].text == blank.text || (states[i].text == frame_2.text && states[i].foreground == WHITE);
        EXPECT_TRUE(expected) << "state " << i << ": " << states[i].text;
    }
}

TEST(EndToEnd, EmptyInputEndsAfterTheTitleScreen) {
    TempFile input;
    PtySession s(TWAD_PATH, io(input.path()));
    EXPECT_EQ(s.wait_exit(3000), 0);
    expect_title_screen(s, true);
    EXPECT_EQ(s.row_text(21), std::string(80, ' '));
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.cursor_row(), 23);
    EXPECT_EQ(s.cursor_column(), 1);
    EXPECT_EQ(s.output().find("Illegal"), std::string::npos);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
    // The title screen goes out as one synchronized write.
    size_t begin = s.output().find("\x1b[?2026h"), end = s.output().find("\x1b[?2026l");
    ASSERT_NE(begin, std::string::npos);
    EXPECT_EQ(s.output().find("\x1b[?2026h", begin + 1), std::string::npos) << "only one";
    const std::string rule_glyph = "\u2500";  // code page 437's C4, the rules' line
    EXPECT_GT(end, s.output().rfind(rule_glyph)) << "the lower rule is inside it";
    expect_emulators_agree(s, "the title screen");
}

// Input that ends in the marquee: the prompt comes below the picture, not
// on the marquee row over the lower rule.
TEST(EndToEnd, InputEndingInTheMarqueeLeavesTheCursorBelowThePicture) {
    TempFile input("ab");
    PtySession s(TWAD_PATH, io(input.path()));
    EXPECT_EQ(s.wait_exit(3000), 0);
    expect_title_screen(s, true);
    EXPECT_NE(s.row_text(21).find("T"), std::string::npos) << "two marquee frames: " << s.row_text(21);
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.cursor_row(), 23);
    EXPECT_EQ(s.cursor_column(), 1);
}

TEST(EndToEnd, KeysTypedBeforeTheStartAreSeen) {
    SessionOptions options;
    options.typed_ahead = "\x1b";
    PtySession s(TWAD_PATH, options);
    EXPECT_EQ(s.wait_exit(6000), 0) << "the Escape typed ahead ends the marquee at once";
    expect_credits(s);
}

TEST(EndToEnd, RedirectedOutputLeavesTheScreenOnTheTerminal) {
    TempFile input, output;
    PtySession s(TWAD_PATH, io(input.path(), output.path()));
    EXPECT_EQ(s.wait_exit(3000), 0);
    expect_title_screen(s, true);
    EXPECT_EQ(output.contents(), "");
}

// No terminal and no door: it says so and fails, rather than run unseen.
TEST(EndToEnd, WithoutAnyTerminalItSaysSoAndFails) {
    TempFile output, errors;
    pid_t child = fork();
    if (child == 0) {
        setsid();  // no controlling terminal
        int in = open("/dev/null", O_RDONLY);
        int out = open(output.path().c_str(), O_WRONLY);
        int err = open(errors.path().c_str(), O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execl(TWAD_PATH, TWAD_PATH, nullptr);
        _exit(127);
    }
    int status;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(output.contents(), "");
    EXPECT_EQ(errors.contents(), "twad: no terminal to draw on; for a board's caller use --door\n");
}

TEST(EndToEnd, SmallerTerminalShowsWhatFitsWithoutWrapping) {
    TempFile input;
    PtySession s(TWAD_PATH, io(input.path(), "", 20, 60));
    EXPECT_EQ(s.wait_exit(3000), 0);
    for (int row = 12; row <= 19; ++row)
        for (int column = 1; column <= 60; ++column) {
            ASSERT_EQ(s.cell(row, column).glyph, title_fixture().code_point(row, column)) << row << "," << column;
        }
    EXPECT_EQ(s.cell(20, 1).glyph, 0x2500u) << "the upper rule on the last row";
    EXPECT_EQ(s.cursor_row(), 20);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
    expect_emulators_agree(s, "a 60 x 20 terminal");
}

std::string report_pattern() {
    return "Illegal function call in module TWAD     at address [0-9A-F]{4}:[0-9A-F]{4}";
}

TEST(EndToEnd, FailureReportOnTheTerminalWaitsForAKey) {
    PtySession s(TWAD_FAILING_PATH);
    ASSERT_TRUE(s.pump_until([&] { return s.output().find("Hit any key to return to system") != std::string::npos; }, 3000));
    std::string text;
    for (int row = 1; row <= 25; ++row) text += s.row_text(row) + "\n";
    EXPECT_TRUE(std::regex_search(text, std::regex(report_pattern()))) << text;
    // Written from the cursor below the title screen: a line end, the
    // report, an empty line and the prompt, scrolling the terminal by one.
    EXPECT_TRUE(std::regex_match(s.row_text(23), std::regex(report_pattern() + " +"))) << s.row_text(23);
    EXPECT_EQ(s.row_text(24), std::string(80, ' '));
    EXPECT_EQ(s.row_text(25), "Hit any key to return to system" + std::string(49, ' '));
    s.pump(300);
    EXPECT_EQ(s.wait_exit(0), -1) << "waits for a key";
    s.send("k");
    EXPECT_EQ(s.wait_exit(3000), 1) << "a failure ends with status 1";
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
    expect_emulators_agree(s, "the failure report");
}

TEST(EndToEnd, FailureReportRedirectedIsTheLineAloneAndLocatesTheCaller) {
    // Standard output redirected: the report is the line alone, on standard
    // error (here the terminal), and nothing goes to the file.
    TempFile output;
    PtySession s(TWAD_FAILING_PATH, io("", output.path()));
    EXPECT_EQ(s.wait_exit(3000), 1);
    EXPECT_EQ(output.contents(), "");
    // The terminal's output processing turns each line end's 10 into 13, 10.
    std::smatch match;
    ASSERT_TRUE(std::regex_search(s.output(), match, std::regex("\r\r\n" + report_pattern() + "\r\r\n")))
        << s.output();
    std::string report = match.str().substr(0, match.str().size() - 1);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
    // The location is the caller's return address within the program.
    std::string location = report.substr(report.size() - 11, 9);
    std::string offset = "0x" + location.substr(0, 4) + location.substr(5, 4);
    std::string command = "addr2line -f -C -e " + std::string(TWAD_FAILING_PATH) + " " + offset;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char function[256] = {};
    ASSERT_NE(fgets(function, sizeof function, pipe), nullptr);
    pclose(pipe);
    EXPECT_EQ(std::string(function), "provoke_failure()\n");
}

}  // namespace
