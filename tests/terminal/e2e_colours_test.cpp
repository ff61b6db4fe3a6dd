// Colours as terminal emulators show them: every attribute in every colour
// mode, the closing step by step, terminals without background colour
// erase, and the same recordings replayed through xterm.js.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../advert/texts.h"
#include "../../platform/common/cp437.h"
#include "../../platform/vt/renderer.h"
#include "../../platform/vt/terminal_kind.h"
#include "e2e_fixture.h"
#include "fixture.h"
#include "emulators.h"
#include "pty_session.h"

namespace {

const ColourMode MODES[] = {ColourMode::ANSI_16, ColourMode::PALETTE_256, ColourMode::TRUE_COLOUR};

// What an emulator reports for each DOS colour: the ANSI colour of that
// name, the nearest entry of the 256-colour cube or grey ramp (levels 0, 95,
// 135, 175, 215, 255; greys 8 + 10n), and the VGA's own RGB as libvterm
// reports it (1000 + 0xRRGGBB).
// (The ANSI number and the RGB from the palette fixture.)
constexpr int PALETTE_ENTRY[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

int shown_colour(int dos_colour, ColourMode mode) {
    switch (mode) {
        case ColourMode::ANSI_16: return palette_fixture()[size_t(dos_colour)].ansi;
        case ColourMode::PALETTE_256: return PALETTE_ENTRY[dos_colour];
        case ColourMode::TRUE_COLOUR: return 1000 + palette_fixture()[size_t(dos_colour)].rgb;
    }
    return -2;
}

const char* name_of(ColourMode mode) {
    return mode == ColourMode::ANSI_16 ? "16 colours" : mode == ColourMode::PALETTE_256 ? "256 colours" : "24-bit";
}

std::vector<std::string> environment_for(ColourMode mode) {
    if (mode == ColourMode::TRUE_COLOUR) return {"TERM=xterm", "COLORTERM=truecolor", "LANG=C.UTF-8"};
    if (mode == ColourMode::PALETTE_256) return {"TERM=xterm-256color", "LANG=C.UTF-8"};
    return {"TERM=xterm", "LANG=C.UTF-8"};
}

TEST(EmulatorColours, EveryAttributeInEveryModeGivesItsOwnColours) {
    for (ColourMode mode : MODES) {
        std::string out = "\x1b[H\x1b[2J";
        for (int attribute = 0; attribute < 256; ++attribute) {
            append_move(out, attribute / 16 + 1, attribute % 16 * 2 + 1);
            append_pen(out, uint8_t(attribute), mode);
            out += 'X';
        }
        ScreenState libvterm = libvterm_screen_of(out, 25, 80);
        ScreenState xterm;
        std::string why;
        ASSERT_TRUE(xterm_screen(out, 25, 80, &xterm, &why)) << why;
        for (const ScreenState* screen : {&libvterm, &xterm})
            for (int attribute = 0; attribute < 256; ++attribute) {
                const ShownCell& cell = screen->cells[size_t(attribute / 16)][size_t(attribute % 16 * 2)];
                const char* emulator = screen == &libvterm ? "libvterm" : "xterm.js";
                ASSERT_EQ(cell.glyph, uint32_t('X'));
                ASSERT_EQ(cell.foreground, shown_colour(attribute & 15, mode))
                    << emulator << ", " << name_of(mode) << ", attribute " << attribute;
                ASSERT_EQ(cell.background, shown_colour(attribute >> 4 & 7, mode))
                    << emulator << ", " << name_of(mode) << ", attribute " << attribute;
            }
    }
}

// Row 21 as it shows to the eye: glyphs whose colour differs from their
// background (text in the terminal's default colours shows, too).
struct Visible {
    std::string text;
    std::vector<int> colours;  // of the visible glyphs
};

Visible visible_row(const LibvtermReader& terminal, int row) {
    Visible visible;
    for (int column = 1; column <= 80; ++column) {
        ShownCell cell = terminal.cell(row, column);
        bool default_colours = cell.foreground == -1 && cell.background == -1;
        if (cell.glyph == ' ' || (!default_colours && cell.foreground == cell.background)) {
            visible.text += ' ';
            continue;
        }
        visible.text += char(cell.glyph < 128 ? cell.glyph : '?');
        visible.colours.push_back(cell.foreground);
    }
    return visible;
}

// True when every visible glyph belongs to the line at its own column.
bool part_of(const Visible& visible, const std::string& line) {
    for (size_t column = 0; column < 80; ++column) {
        char c = visible.text[column];
        if (c == ' ') continue;
        if (line[column] != c) return false;
    }
    return true;
}

TEST(TerminalColours, TheClosingShowsOnlyItsLinesInEveryColourMode) {
    TempFile escape("\x1b");
    for (ColourMode mode : MODES) {
        SessionOptions options;
        options.environment = environment_for(mode);
        options.stdin_file = escape.path();
        PtySession s(TWAD_PATH, options);
        ASSERT_EQ(s.wait_exit(8000), 0) << name_of(mode);
        // Byte by byte, so that no state the terminal passed through is missed.
        LibvtermReader terminal(25, 80);
        const std::vector<int> fade = {shown_colour(8, mode), shown_colour(7, mode), shown_colour(15, mode)};
        bool seen[3] = {false, false, false};
        const std::string lines[3] = {padded_row(closing_fixture()[0]), padded_row(closing_fixture()[6]),
                                      padded_row(closing_fixture()[12])};
        for (char byte : s.output()) {
            terminal.feed(&byte, 1);
            Visible row = visible_row(terminal, 21);
            if (row.text == std::string(80, ' ')) continue;
            int line = -1;
            for (int i = 0; i < 3; ++i)
                if (part_of(row, lines[i])) line = i;
            ASSERT_GE(line, 0) << name_of(mode) << ": row 21 shows \"" << row.text << "\"";
            for (int colour : row.colours)
                ASSERT_NE(std::find(fade.begin(), fade.end(), colour), fade.end())
                    << name_of(mode) << ": colour " << colour << " on row 21";
            if (row.text == lines[line] && row.colours.front() == shown_colour(15, mode))
                seen[line] = true;
        }
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(seen[i]) << name_of(mode) << ": line " << i << " in white";
        // The credits end on black, white, and the rest in the terminal's colours.
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column) {
                ShownCell cell = s.cell(row, column);
                ASSERT_EQ(cell.background, row <= 2 ? shown_colour(0, mode) : -1) << name_of(mode) << " " << row << "," << column;
                if (cell.glyph != ' ' && cell.glyph != 0) {
                    ASSERT_EQ(cell.foreground, shown_colour(15, mode));
                }
            }
        expect_emulators_agree(s.output(), 25, 80, name_of(mode));
    }
}

// GNU screen passes COLORTERM on from the terminal outside it, but drops
// 24-bit colour unless configured for it.
TEST(TerminalColours, InsideGnuScreenTheOuterColortermDoesNotCount) {
    TempFile empty;
    SessionOptions options;
    options.environment = {"TERM=screen", "COLORTERM=truecolor", "STY=1.pts-0.host", "LANG=C.UTF-8"};
    options.stdin_file = empty.path();
    PtySession s(TWAD_PATH, options);
    ASSERT_EQ(s.wait_exit(3000), 0);
    EXPECT_EQ(s.output().find("38;2;"), std::string::npos) << "no 24-bit sequence";
    EXPECT_EQ(s.cell(12, 1).foreground, 12) << "light blue from the 16 colours";
}

// mlterm ignores a 24-bit foreground and background in one sequence.
TEST(TerminalColours, No24BitSequenceCarriesBothColours) {
    TempFile escape("\x1b");
    SessionOptions options;
    options.environment = environment_for(ColourMode::TRUE_COLOUR);
    options.stdin_file = escape.path();
    PtySession s(TWAD_PATH, options);
    ASSERT_EQ(s.wait_exit(8000), 0);
    const std::string& output = s.output();
    size_t sequences = 0;
    for (size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 1)) {
        size_t end = output.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", at + 2);
        std::string sequence = output.substr(at, end - at + 1);
        if (sequence.back() != 'm') continue;
        ++sequences;
        bool foreground = sequence.find("38;2;") != std::string::npos;
        bool background = sequence.find("48;2;") != std::string::npos;
        ASSERT_FALSE(foreground && background) << "in one sequence: " << sequence.substr(1);
    }
    EXPECT_GT(sequences, 10u);
    EXPECT_EQ(s.cell(1, 1).foreground, 1000 + 0xFFFFFF) << "the credits, in white";
    EXPECT_EQ(s.cell(1, 1).background, 1000 + 0x000000);
}

TEST(TerminalColours, InsideGnuScreenEveryCellOfTheTitleIsBlack) {
    if (access("/usr/bin/screen", X_OK) != 0) FAIL() << "GNU screen is not installed: install screen (tools/test.sh does)";
    // GNU screen's server leaves the session it was started in, so a
    // killed test would leave it running: it gets a socket folder of its
    // own, is told to quit when the test ends, and a watchdog outside the
    // test's processes tells it again once the test is gone, however it
    // went (a timeout's SIGKILL included).
    struct ScreenServer {
        std::string folder, quit;
        int alive = -1;  // the watchdog reads its end of this until the test is gone
        ScreenServer() {
            char name[] = "/tmp/twad-screen-XXXXXX";
            if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp");
            folder = name;
            quit = "SCREENDIR='" + folder + "' /usr/bin/screen -X quit > /dev/null 2>&1; rm -rf '" + folder + "'";
            int fds[2];
            if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
            pid_t child = fork();
            if (child == 0) {
                setsid();
                if (fork() == 0) {
                    close(fds[1]);
                    char byte;
                    while (read(fds[0], &byte, 1) > 0) {
                    }
                    execl("/bin/sh", "sh", "-c", quit.c_str(), nullptr);
                }
                _exit(0);
            }
            waitpid(child, nullptr, 0);
            close(fds[0]);
            alive = fds[1];
        }
        ~ScreenServer() {
            if (std::system(quit.c_str()) != 0) ADD_FAILURE() << "cannot quit screen or remove " << folder;
            close(alive);
        }
    } server;
    SessionOptions options;
    options.environment = {"TERM=xterm", "LANG=C.UTF-8", "HOME=/tmp", "SCREENDIR=" + server.folder};
    options.arguments = {"-q", "-c", "/dev/null", TWAD_PATH};
    PtySession s("/usr/bin/screen", options);
    std::string rule;
    append_utf8(rule, 0x2500);
    ASSERT_TRUE(s.pump_until([&] { return s.row_text(22).find(rule) == 0; }, 5000));
    s.pump(300);
    int not_black = 0;
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column)
            if (s.cell(row, column).background != 0) ++not_black;
    EXPECT_EQ(not_black, 0) << "cells of the 80 x 25 canvas not on black";
    expect_emulators_agree(s.output(), 25, 80, "GNU screen");
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(8000), 0);
}

TEST(TerminalColours, WithoutBackgroundEraseBlankCellsArePainted) {
    // Types whose entry lacks bce or that the database lacks, and xterm,
    // which erases in the background colour.
    struct { const char* term; bool painted; } cases[] = {
        {"TERM=screen", true}, {"TERM=no-such-terminal", true}, {"TERM=xterm", false}};
    for (const auto& c : cases) {
        SessionOptions options;
        options.environment = {c.term, "LANG=C.UTF-8"};
        TempFile empty;
        options.stdin_file = empty.path();
        PtySession s(TWAD_PATH, options);
        ASSERT_EQ(s.wait_exit(3000), 0);
        const std::string& output = s.output();
        // The blank rows 1 and 2 go out as spaces only when painted.
        EXPECT_EQ(output.find(std::string(80, ' ')) != std::string::npos, c.painted) << c.term;
        EXPECT_EQ(output.find("\x1b[2J"), output.rfind("\x1b[2J")) << c.term << ": one clear";
        ScreenState shown = libvterm_screen_of(output, 25, 80);
        for (int row = 1; row <= 22; ++row)
            for (int column = 1; column <= 80; ++column)
                ASSERT_EQ(shown.cells[size_t(row - 1)][size_t(column - 1)].background, 0)
                    << c.term << " " << row << "," << column;
    }
}

}  // namespace
