// Every way a run ends, and the environments it must survive: the
// terminal's settings and cursor mark afterwards are as before, and the
// exit status is 0 after a run, 1 after a failure report.
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e_fixture.h"
#include "pty_session.h"

namespace {

void expect_terminal_as_before(PtySession& s, int status = 0) {
    EXPECT_EQ(s.wait_exit(10000), status);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
    EXPECT_TRUE(s.cursor_visible());
}

TEST(ExitPaths, StartupFailureReportsAndChangesNothing) {
    PtySession s(TWAD_STARTUP_FAILURE_PATH);
    expect_terminal_as_before(s, 1);
    // The terminal is still in its own mode, whose output processing turns
    // the 10 of each 13, 10 line end into 13, 10 again.
    EXPECT_EQ(s.output(), "\r\r\nOut of memory\r\r\n");
    EXPECT_EQ(s.row_text(2).substr(0, 13), "Out of memory");
}

TEST(ExitPaths, WithoutTermOrOnADumbTerminal) {
    TempFile empty;
    for (std::vector<std::string> environment :
         {std::vector<std::string>{"LANG=C.UTF-8"}, std::vector<std::string>{"TERM=dumb"}}) {
        SessionOptions options;
        options.environment = environment;
        options.stdin_file = empty.path();
        PtySession s(TWAD_PATH, options);
        expect_terminal_as_before(s);
        EXPECT_EQ(s.cell(20, 1).glyph, 0x2500u);
    }
}

TEST(ExitPaths, StandardOutputClosed) {
    SessionOptions options;
    options.close_stdout = true;
    options.typed_ahead = "\x1b";
    PtySession s(TWAD_PATH, options);
    expect_terminal_as_before(s);
    EXPECT_EQ(s.row_text(2).substr(0, 9), "Copyright") << "the screen still reaches the terminal";
}

TEST(ExitPaths, AReportToAFullDevice) {
    SessionOptions options;
    options.stdout_file = "/dev/full";
    PtySession s(TWAD_FAILING_PATH, options);
    expect_terminal_as_before(s, 1);
    EXPECT_NE(s.output().find("Illegal function call"), std::string::npos) << "the report on standard error";
}

TEST(ExitPaths, AOneByOneTerminal) {
    SessionOptions options;
    options.rows = 1;
    options.columns = 1;
    options.typed_ahead = "\x1b";
    PtySession s(TWAD_PATH, options);
    expect_terminal_as_before(s);
}

// --help and --version answer on standard output and end at once; any other
// option, and any operand, is an error. None of them touches the terminal.
TEST(ExitPaths, OptionsAnswerWithoutTouchingTheTerminal) {
    struct { const char* option; int status; const char* output; } cases[] = {
        {"--help", 0, "Usage: twad [--help] [--version]\r\n"},
        {"--version", 0, "twad " TWAD_VERSION "\r\nFree software under the BSD Zero Clause License (0BSD); no warranty.\r\n"},
        {"-x", 2, "twad: unknown option '-x'; try 'twad --help'\r\n"},
        // A terminal query in the argument is shown, not sent.
        {"-\x1b[6n", 2, "twad: unknown option '-\\x1b[6n'; try 'twad --help'\r\n"},
        {"foo", 2, "twad: unexpected argument 'foo'; try 'twad --help'\r\n"},
    };
    for (const auto& c : cases) {
        SessionOptions options;
        options.arguments = {c.option};
        PtySession s(TWAD_PATH, options);
        EXPECT_EQ(s.wait_exit(3000), c.status) << c.option;
        EXPECT_EQ(s.output().rfind(c.output, 0), 0u) << c.option << ": " << s.output();
        EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << c.option << ": no escape sequence";
        EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start())) << c.option;
    }
}

}  // namespace
