// Every way the program can be ended or held from outside leaves the
// terminal as it was: every signal that ends a process, the instants
// between the steps of taking and giving back the terminal, a stop and a
// continue back to back, non-blocking descriptors, short memory.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "e2e_fixture.h"
#include "pty_session.h"

namespace {

constexpr char SHOW_AGAIN[] = "\x1b[0m\x1b[?25h";  // colours reset, cursor mark shown

void wait_for_marquee(PtySession& s) {
    ASSERT_TRUE(s.pump_until([&] { return s.cell(21, 79).glyph == 'T'; }, 3000));
    ASSERT_FALSE(same_settings(s.settings(), s.settings_at_start())) << "raw mode while it runs";
}

// The program ended by the signal (its status says so) with the terminal's
// settings, cursor mark and colours as before; drew is false where it ended
// before it drew anything.
void expect_ended_by(PtySession& s, int signal_number, const std::string& what, bool drew = true) {
    EXPECT_EQ(s.wait_exit(5000), 128 + signal_number) << what;
    s.pump(200);  // what is left to read
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start())) << what;
    EXPECT_TRUE(s.cursor_visible()) << what;
    const std::string& output = s.output();
    if (drew) {
        EXPECT_NE(output.rfind(SHOW_AGAIN), std::string::npos) << what << ": colours reset";
        EXPECT_GT(output.rfind(SHOW_AGAIN), output.rfind("\x1b[?25l")) << what << ": the cursor mark shown last";
    } else {
        EXPECT_EQ(output.find("\x1b[?25l"), std::string::npos) << what << ": the cursor mark never hidden";
    }
}

TEST(EveryEnd, EverySignalThatEndsAProcessPutsTheTerminalBackFirst) {
    const int signals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                           SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT, SIGSYS, SIGTRAP, SIGABRT,
                           SIGIO,   SIGILL,  SIGSEGV, SIGBUS,  SIGFPE,  SIGRTMIN, SIGRTMAX};
    for (int signal_number : signals) {
        PtySession s(TWAD_PATH);
        wait_for_marquee(s);
        s.signal_program(signal_number);
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer's handler, put back, reports these and exits.
        if (signal_number == SIGSEGV || signal_number == SIGBUS || signal_number == SIGFPE) {
            EXPECT_EQ(s.wait_exit(10000), 1) << strsignal(signal_number);
            EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start())) << strsignal(signal_number);
            continue;
        }
#endif
        expect_ended_by(s, signal_number, strsignal(signal_number));
        EXPECT_EQ(s.cursor_row(), 23) << strsignal(signal_number) << ": below the picture";
    }
}

TEST(EveryEnd, AProcessorLimitPutsTheTerminalBackFirst) {
    SessionOptions options;
    options.processor_seconds_spent = 0.99;
    PtySession s(TWAD_PATH, options);
    ASSERT_TRUE(shows_title(s, 5000)) << "status " << s.wait_exit(0);
    // Running, with its handlers: a second of processor time is the limit,
    // reached at once or a few milliseconds later.
    s.limit_processor_seconds(1);
    // Keys to read, dropped as the buffer is full, spend the rest soon.
    for (int piece = 0; piece < 3000 && s.wait_exit(0) < 0; ++piece) {
        s.send(std::string(1024, 'x'));
        s.pump(10);
    }
    EXPECT_EQ(s.wait_exit(5000), 128 + SIGXCPU) << s.processor_seconds();
    s.pump(500);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
    EXPECT_TRUE(s.cursor_visible());
}

TEST(EveryEnd, AnExceptionNobodyCatchesPutsTheTerminalBackFirst) {
    PtySession s(TWAD_THROWING_PATH);
    ASSERT_TRUE(shows_title(s));
    expect_ended_by(s, SIGABRT, "the abort after the exception");
}

TEST(EveryEnd, AProcessorFaultPutsTheTerminalBackAndFaultsAgain) {
    SessionOptions options;
    options.arguments = {"fault"};
    PtySession s(TWAD_THROWING_PATH, options);
    ASSERT_TRUE(shows_title(s));
#if defined(__SANITIZE_ADDRESS__)
    // The undefined behaviour sanitizer stops the write before the
    // processor faults, reports it and exits.
    EXPECT_EQ(s.wait_exit(10000), 1);
    s.pump(200);
    EXPECT_NE(s.output().find("null pointer"), std::string::npos) << s.output();
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
#else
    expect_ended_by(s, SIGSEGV, "a write through a null pointer");
#endif
}

// A signal at each instant between the steps of taking and giving back the
// terminal finds every step that has to be undone.
TEST(EveryEnd, ASignalBetweenTwoStepsFindsEveryStepToUndo) {
    struct { const char* instant; bool drew; } cases[] = {
        {"entered-raw", false}, {"leaving-raw", true}, {"showing-cursor", true}};
    for (const auto& c : cases) {
        SessionOptions options;
        options.environment.push_back(std::string("TWAD_SIGNAL_AT=") + c.instant);
        options.typed_ahead = "\x1b";  // straight to the closing and the end
        PtySession s(TWAD_SIGNAL_WINDOW_PATH, options);
        expect_ended_by(s, SIGTERM, c.instant, c.drew);
    }
}

TEST(EveryEnd, AStopAndAContinueBackToBackLeaveItRunning) {
    PtySession s(TWAD_PATH);
    wait_for_marquee(s);
    for (int pair = 0; pair < 200; ++pair) {
        s.signal_program(SIGTSTP);
        s.signal_program(SIGCONT);
        // It may stop for a moment, but a continue came after the stop.
        ASSERT_TRUE(s.pump_until([&] { return s.process_state() != 'T'; }, 2000)) << "pair " << pair;
    }
    ASSERT_TRUE(s.pump_until([&] { return !s.cursor_visible(); }, 2000)) << "the screen taken again";
    ASSERT_TRUE(shows_title(s));
    std::string before = s.row_text(21);
    ASSERT_TRUE(s.pump_until([&] { return s.row_text(21) != before; }, 2000)) << "the marquee moves on";
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(8000), 0);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
}

// A continue that comes after the stop began, at the last instant before
// the stop goes out, still leaves it running.
TEST(EveryEnd, AContinueJustBeforeTheStopLeavesItRunning) {
    SessionOptions options;
    options.environment.push_back("TWAD_SIGNAL_AT=stopping");
    PtySession s(TWAD_SIGNAL_WINDOW_PATH, options);
    wait_for_marquee(s);
    s.signal_program(SIGTSTP);
    s.pump(300);
    std::string before = s.row_text(21);
    ASSERT_TRUE(s.pump_until([&] { return s.row_text(21) != before; }, 2000))
        << "the marquee moves on; state " << s.process_state();
    EXPECT_NE(s.process_state(), 'T');
    ASSERT_TRUE(s.pump_until([&] { return !s.cursor_visible(); }, 2000)) << "the screen taken again";
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(8000), 0);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
}

// A stop between raw mode and the first frame: after the continue, the
// run is in raw mode again (no echo, Escape alone ends the marquee), as
// it was when the stop came.
TEST(EveryEnd, AStopBeforeTheFirstFrameTakesRawModeBackOnContinue) {
    SessionOptions options;
    options.environment.push_back("TWAD_SIGNAL_AT=entered-raw-stop");
    PtySession s(TWAD_SIGNAL_WINDOW_PATH, options);
    ASSERT_TRUE(s.pump_until([&] { return s.process_state() == 'T'; }, 5000)) << "it stopped";
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start())) << "the settings given back while stopped";
    s.signal_program(SIGCONT);
    wait_for_marquee(s);
    termios now = s.settings();
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), 0u) << "cooked after the continue";
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(8000), 0) << "Escape alone did not end it";
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
}

// An ending signal while the terminal takes nothing (its reader stalled):
// what it has yet to take is thrown away, so that the bytes that close the
// update and show the cursor go out.
TEST(EveryEnd, AnEndingSignalOnAStalledTerminalStillShowsTheCursor) {
    SessionOptions options;
    options.environment.push_back("TWAD_SIGNAL_AT=stalled");
    PtySession s(TWAD_SIGNAL_WINDOW_PATH, options);
    expect_ended_by(s, SIGTERM, "a stalled terminal");
    const std::string& output = s.output();
    size_t opened = output.rfind("\x1b[?2026h");
    if (opened != std::string::npos) {
        EXPECT_GT(output.rfind("\x1b[?2026l"), opened) << "the update left open";
    }
}

TEST(Descriptors, AnEmptyNonBlockingPipeIsWaitedFor) {
    int pipe_ends[2];
    ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
    fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK);
    SessionOptions options;
    options.stdin_fd = pipe_ends[0];
    PtySession s(TWAD_PATH, options);
    close(pipe_ends[0]);
    ASSERT_TRUE(shows_title(s));
    s.pump(500);
    EXPECT_EQ(s.wait_exit(0), -1) << "still waiting for its first byte";
    ASSERT_EQ(write(pipe_ends[1], "\x1b", 1), 1);
    EXPECT_EQ(s.wait_exit(8000), 0);
    EXPECT_EQ(s.row_text(1).find("artwork"), 0u) << "the credits";
    close(pipe_ends[1]);
}

TEST(Descriptors, AStalledNonBlockingTerminalIsWaitedForWithoutSpinning) {
    SessionOptions options;
    options.nonblocking_terminal = true;
    PtySession s(TWAD_PATH, options);
    wait_for_marquee(s);
    // Repaints asked for and nothing read: the terminal's buffer fills up.
    for (int resize = 0; resize < 200; ++resize) s.signal_program(SIGWINCH), usleep(2000);
    double before = s.processor_seconds();
    usleep(1000000);
    double spent = s.processor_seconds() - before;
    EXPECT_LT(spent, 0.5) << "seconds of processor time in one second of a stalled terminal";
    EXPECT_EQ(s.wait_exit(0), -1) << "still running";
    s.pump(500);  // reading again lets it go on
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(8000), 0);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
}

// A signal while the terminal takes no more: the restoring bytes wait a
// little for room and reach it once its reader reads again, the open
// synchronized update closed first.
TEST(Descriptors, ASignalWhileTheTerminalIsStalledStillPutsItBack) {
    for (bool nonblocking : {true, false}) {
        SessionOptions options;
        options.nonblocking_terminal = nonblocking;
        PtySession s(TWAD_PATH, options);
        wait_for_marquee(s);
        // A repaint a frame for three seconds, nothing read: far more than
        // the terminal's buffer holds.
        for (int resize = 0; resize < 300; ++resize) s.signal_program(SIGWINCH), usleep(10000);
        s.signal_program(SIGTERM);
        usleep(50000);  // then the reader reads again
        const char* what = nonblocking ? "non-blocking" : "blocking";
        expect_ended_by(s, SIGTERM, what);
        const std::string& output = s.output();
        EXPECT_NE(output.rfind("\x1b[?2026h"), std::string::npos) << what << ": a repaint was cut short";
        EXPECT_GT(output.rfind("\x1b[?2026l"), output.rfind("\x1b[?2026h")) << what << ": the update closed";
    }
}

TEST(Descriptors, AStalledTerminalThatHangsUpEndsTheRun) {
    SessionOptions options;
    options.nonblocking_terminal = true;
    options.ignore_hangup = true;
    PtySession s(TWAD_PATH, options);
    wait_for_marquee(s);
    for (int resize = 0; resize < 200; ++resize) s.signal_program(SIGWINCH), usleep(2000);
    s.hang_up();
    EXPECT_EQ(s.wait_exit(5000), 0);
}

// Whatever the limit on its address space, the program reports "Out of
// memory" as a start-up failure, or the loader refuses it with a line of
// its own; it never aborts, and the terminal is as before.
TEST(ShortMemory, NoLimitMakesItAbort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs far more address space than any limit here";
#endif
    int reported = 0, ran = 0;
    for (long kib = 2048; kib <= 8192; kib += 16) {
        SessionOptions options;
        options.address_space_kib = kib;
        TempFile empty;
        options.stdin_file = empty.path();
        PtySession s(TWAD_PATH, options);
        int status = s.wait_exit(5000);
        bool out_of_memory = s.output().find("Out of memory") != std::string::npos;
        // 0 after a run, 1 after the report, 127 where not even the loader had room.
        ASSERT_TRUE(status == (out_of_memory ? 1 : 0) || status == 127)
            << kib << " KiB: status " << status << "\n" << s.output();
        ASSERT_TRUE(same_settings(s.settings(), s.settings_at_start())) << kib << " KiB";
        ASSERT_EQ(s.output().find("terminate"), std::string::npos) << kib << " KiB";
        if (s.output().find("Out of memory") != std::string::npos) ++reported;
        if (s.output().find("\x1b[?25l") != std::string::npos) ++ran;
    }
    EXPECT_GT(reported, 0) << "some limit leaves room to start but not to run";
    EXPECT_GT(ran, 0) << "some limit leaves room to run";
}

}  // namespace
