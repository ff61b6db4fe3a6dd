// The terminal's side of things: colours, character sets, sizes, signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>

#include "../../advert/texts.h"
#include "../../platform/common/cp437.h"
#include "../../platform/vt/terminal_kind.h"
#include "e2e_fixture.h"
#include "fixture.h"
#include "emulators.h"
#include "marquee_text.h"
#include "pty_session.h"

namespace {

// Runs that end after the title screen: standard input is empty.
const TempFile EMPTY_INPUT;

// By default standard input is an empty file, so the run ends by itself after the title screen and
// a test can wait for its exit before it looks at the cells. A test that sends keys or resizes
// passes false, which leaves input on the terminal.
SessionOptions with_environment(std::vector<std::string> environment, bool title_only = true) {
    SessionOptions options;
    options.environment = environment;
    if (title_only) options.stdin_file = EMPTY_INPUT.path();
    return options;
}

// The banner's light blue, the rules' dark grey and the black beneath, as
// each colour mode shows them (libvterm reports RGB as 1000 + 0xRRGGBB).
TEST(TerminalColours, EachColourModeShowsTheTitlesColours) {
    // The 256-colour numbers follow xterm's palette: 5f5fff is 16 + 36*1 + 6*1 + 5 = 63 in the
    // colour cube, whose first entry, 16, is black. The grey ramp starts at 232 with 08 and goes
    // up by ten, so 585858 (88) is 232 + 8 = 240.
    struct {
        std::vector<std::string> environment;
        int light_blue, dark_grey, black;
        const char* why;
    } cases[] = {
        {{"TERM=xterm", "COLORTERM=truecolor", "LANG=C.UTF-8"}, 1000 + 0x5555FF, 1000 + 0x555555, 1000 + 0x000000,
         "24-bit: the VGA's own colours"},
        {{"TERM=xterm-256color", "LANG=C.UTF-8"}, 63, 240, 16,
         "256 colours: 5f5fff for 5555ff, 585858 for 555555, the cube's black, not a theme's"},
        {{"TERM=xterm", "LANG=C.UTF-8"}, 12, 8, 0, "16 colours otherwise"},
    };
    for (const auto& c : cases) {
        PtySession s(TWAD_PATH, with_environment(c.environment));
        ASSERT_EQ(s.wait_exit(3000), 0) << c.why;
        EXPECT_EQ(s.cell(12, 1).foreground, c.light_blue) << c.why;
        EXPECT_EQ(s.cell(20, 1).foreground, c.dark_grey) << c.why;
        EXPECT_EQ(s.cell(12, 1).background, c.black) << c.why;
        expect_emulators_agree(s, c.why);
    }
}

TEST(TerminalGlyphs, Utf8AlsoInTheCLocale) {
    // The last two name no character set at all, and still the line glyph has to come out as
    // UTF-8.
    for (const char* locale : {"LANG=C.UTF-8", "LC_ALL=C", "LC_ALL=POSIX"}) {
        PtySession s(TWAD_PATH, with_environment({"TERM=xterm", locale}));
        ASSERT_EQ(s.wait_exit(3000), 0);
        EXPECT_EQ(s.cell(20, 1).glyph, 0x2500u) << locale;
        EXPECT_EQ(s.cell(3, 16).glyph, uint32_t('$')) << locale;
    }
}

TEST(TerminalGlyphs, RawCodePage437Bytes) {
    PtySession s(TWAD_PATH, with_environment({"TERM=xterm", "LC_ALL=en_US.CP437"}));
    ASSERT_EQ(s.wait_exit(3000), 0);
    // Looked for in the bytes written, not in the cells: a lone C4 is no whole UTF-8 character. E2
    // 94 80 is the same line glyph in UTF-8.
    EXPECT_NE(s.output().find(std::string(80, '\xC4')), std::string::npos);
    EXPECT_EQ(s.output().find("\xe2\x94\x80"), std::string::npos) << "no UTF-8";
}

TEST(TerminalGlyphs, AsciiStandInsInAnotherEightBitSet) {
    PtySession s(TWAD_PATH, with_environment({"TERM=xterm", "LC_ALL=ru_RU.KOI8-R"}));
    ASSERT_EQ(s.wait_exit(3000), 0);
    EXPECT_EQ(s.row_text(20), std::string(80, '-'));
    std::string banner = s.row_text(3);
    // C2 is the first byte of a superscript two in UTF-8 (C2 B2), so the row holds plain digits
    // instead.
    EXPECT_EQ(banner.find('\xc2'), std::string::npos);
    EXPECT_NE(banner.find(".d$22$b."), std::string::npos) << banner;
}

TEST(TerminalGlyphs, LatinCodesetsUseTheirOwnGlyphs) {
    // The @euro after the second codeset is a locale modifier and must not keep the set from being
    // recognised.
    for (const char* locale : {"LC_ALL=en_US.ISO-8859-1", "LC_ALL=de_DE.ISO-8859-15@euro", "LC_ALL=en_US.CP1252"}) {
        PtySession s(TWAD_PATH, with_environment({"TERM=xterm", locale}));
        ASSERT_EQ(s.wait_exit(3000), 0);
        EXPECT_NE(s.output().find(".d$\xB2\xB2$b."), std::string::npos) << locale << ": the superscript two is 0xB2";
        EXPECT_NE(s.output().find(std::string(80, '-')), std::string::npos) << locale << ": no line glyph, a stand-in";
        EXPECT_EQ(s.output().find("\xe2\x94\x80"), std::string::npos) << locale << ": no UTF-8";
    }
}

TEST(TerminalSize, GrowingTheWindowBringsTheWholePictureBack) {
    SessionOptions options = with_environment({"TERM=xterm", "LANG=C.UTF-8"}, false);
    options.rows = 20;
    options.columns = 60;
    PtySession s(TWAD_PATH, options);
    // The marquee's row 21 is off a 20-row window, so the banner's last row tells that the title
    // is drawn.
    ASSERT_TRUE(s.pump_until([&] { return s.cell(19, 1).glyph == '$'; }, 3000));
    s.resize(25, 80);
    // The lower rule's right end lies outside the old window both in rows and in columns, so it
    // can only come from a repaint after the resize.
    ASSERT_TRUE(s.pump_until([&] { return s.cell(22, 80).glyph == 0x2500u; }, 3000));
    for (int row = 12; row <= 19; ++row)
        for (int column = 1; column <= 80; ++column)
            ASSERT_EQ(s.cell(row, column).glyph, title_fixture().code_point(row, column));
    EXPECT_EQ(s.row_text(20), s.row_text(22));
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(8000), 0);
}

TEST(TerminalSize, EightyByTwentyFourShowsAllItDraws) {
    SessionOptions options = with_environment({"TERM=xterm", "LANG=C.UTF-8"});
    options.rows = 24;
    PtySession s(TWAD_PATH, options);
    ASSERT_EQ(s.wait_exit(3000), 0);
    EXPECT_EQ(s.cell(22, 80).glyph, 0x2500u);
    EXPECT_EQ(s.cell(12, 80).glyph, title_fixture().code_point(12, 80));
}

// Frame 1 is blank and frame 2 shows the T in column 80, so a T in column 79 is frame 3: the run
// is well into the marquee, in raw mode, before a test disturbs it.
void start_marquee(PtySession& s) {
    ASSERT_TRUE(s.pump_until([&] { return s.cell(21, 79).glyph == 'T'; }, 3000));
    EXPECT_FALSE(same_settings(s.settings(), s.settings_at_start())) << "raw mode while it runs";
}

TEST(TerminalSignals, EndingSignalsPutTheTerminalBackFirst) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        PtySession s(TWAD_PATH);
        start_marquee(s);
        s.signal_program(signal_number);
        EXPECT_EQ(s.wait_exit(3000), 128 + signal_number) << "ends as the signal does";
        EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start())) << signal_number;
        EXPECT_TRUE(s.cursor_visible()) << signal_number;
        EXPECT_EQ(s.cursor_row(), 23) << signal_number << ": below the picture";
        // The last ten bytes are the four of the colour reset and the six that show the cursor, so
        // nothing may be written after them.
        EXPECT_EQ(s.output().substr(s.output().size() - 10), "\x1b[0m\x1b[?25h") << "colours reset";
    }
}

TEST(TerminalSignals, StopPutsItBackAndContinueTakesItAgain) {
    PtySession s(TWAD_PATH);
    start_marquee(s);
    s.signal_program(SIGTSTP);
    ASSERT_TRUE(s.pump_until([&] { return s.stopped(); }, 3000));
    s.pump(100);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.cursor_row(), 23) << "below the lower rule, where the shell's line goes";
    EXPECT_EQ(s.cursor_column(), 1);
    s.send("zz");  // typed at the shell meanwhile
    s.signal_program(SIGCONT);
    // The settings are compared only once the cursor is hidden, as the program needs a moment
    // after the continue to take the terminal back.
    ASSERT_TRUE(s.pump_until([&] { return !s.cursor_visible(); }, 3000)) << "the cursor is hidden again";
    EXPECT_FALSE(same_settings(s.settings(), s.settings_at_start()));
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(8000), 0);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
}

TEST(TerminalLost, AClosedTerminalEndsTheRun) {
    PtySession s(TWAD_PATH);
    start_marquee(s);
    s.hang_up();
    EXPECT_EQ(s.wait_exit(3000), 128 + SIGHUP) << "the hang-up signal ends it";
}

TEST(TerminalLost, WithHangUpsIgnoredItEndsQuietlyWithStatusZero) {
    SessionOptions options;
    // With SIGHUP ignored no signal ends the run, so the status is 0 here and not 128 + 1 as in
    // the test above.
    options.ignore_hangup = true;
    PtySession s(TWAD_PATH, options);
    start_marquee(s);
    s.hang_up();
    EXPECT_EQ(s.wait_exit(3000), 0) << "the next write finds the terminal gone";
}

TEST(TerminalBytes, DeletingCharactersShowsWhatARewriteWould) {
    SessionOptions options;
    // Each frame takes one key, so the hundred letters carry the marquee to frame 100 and the
    // Escape then starts the closing.
    TempFile keys(std::string(100, 'x') + "\x1b");
    options.stdin_file = keys.path();
    PtySession s(TWAD_PATH, options);
    EXPECT_EQ(s.wait_exit(20000), 0);
    const std::string text = marquee_text();
    // Every state row 21 showed is one of the frames, in order, up to
    // frame 100; two frames may come in one read on a busy machine.
    std::vector<RowState> states = replay_row_states(s, 21);
    // Frame n is the 80 characters from position n - 1. The search only moves forward: a repeated
    // state matches the same frame again, skipped frames are passed over, and a state out of order
    // runs past 100 and fails.
    size_t frame = 1, seen = 0;
    const std::string closing = std::string(30, ' ') + "The Thistlewickharbor BBS" + std::string(25, ' ');
    for (const RowState& state : states) {
        if (state.text == closing) break;
        if (state.foreground != 15) continue;  // blank
        while (frame <= 100 && text.substr(frame - 1, 80) != state.text) ++frame;
        ASSERT_LE(frame, 100u) << "not a frame: " << state.text;
        ++seen;
    }
    EXPECT_EQ(frame, 100u) << "the last frame shown is frame 100";
    // Frames that arrive in one read leave a single state, so fewer than a hundred may be seen;
    // half is enough.
    EXPECT_GE(seen, 50u);
    // A carriage return and a delete-character at column 1 shift the whole row left by one, which
    // spares rewriting it.
    EXPECT_NE(s.output().find("\r\x1b[P"), std::string::npos) << "the deletion was used";
}

}  // namespace
