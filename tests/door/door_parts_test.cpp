// The door's pure pieces: drop files, telnet, the ASCII picture, and the
// encoder in ANSI.SYS's set.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace std::string_literals;

#include "../../console/screen.h"
#include "../../platform/door/ascii_text.h"
#include "../../platform/door/door_options.h"
#include "../../platform/door/drop_file.h"
#include "../../platform/door/telnet.h"
#include "../../platform/vt/renderer.h"

namespace {

// Each string gets the ending, the last one included, so {"a", "b"} becomes "a\r\nb\r\n". Cases
// that pass "\n" as the end check that the parser takes bare line feeds too.
std::string lines(std::initializer_list<const char*> list, const char* end = "\r\n") {
    std::string text;
    for (const char* line : list) text += std::string(line) + end;
    return text;
}

TEST(DropFile, Door32SysAsBoardsWriteIt) {
    const char* const BOM = "\xEF\xBB\xBF";
    struct {
        std::string text;
        int handle;
        bool telnet, ansi;
        long minutes, speed;
    } cases[] = {
        {lines({"2", "5", "38400", "Mystic 1.12", "1", "Real Name", "alias", "20", "45", "1", "3"}), 5, true, true, 45,
         38400},
        {lines({"1", "12", "2400", "BBS", "1", "N", "a", "10", "3", "0"}, "\n"), 12, false, false, 3, 2400},
        // Comm type 0 with a handle or none: a stdio door's caller.
        {lines({"0", "0", "0", "BBS", "1", "N", "a", "10", "60", "1", "1"}), 0, false, true, 60, 0},
        {lines({"0", "-1", "0", "BBS", "1", "N", "a", "10", "60", "1", "1"}), -1, false, true, 60, 0},
        {lines({"2", "-1", "115200", "ENiGMA", "1", "N", "a", "10", "60", "1", "1"}), -1, true, true, 60, 115200},
        // Blanks around lines, an editor's byte-order mark.
        {lines({"  2 ", "7\t", "0", "BBS", "1", "N", "a", "10", "0", "4", "1"}), 7, true, true, 0, 0},
        {BOM + lines({"2", "9", "57600", "BBS", "1", "N", "a", "10", "20", "1", "1"}), 9, true, true, 20, 57600},
        // Minutes past a day, or negative: no limit.
        {lines({"2", "9", "0", "BBS", "1", "N", "a", "10", "99999", "1", "1"}), 9, true, true, -1, 0},
        {lines({"2", "9", "0", "BBS", "1", "N", "a", "10", "-1", "1", "1"}), 9, true, true, -1, 0},
    };
    for (const auto& c : cases) {
        // The settings are new for each case, so a value the parser fails to set cannot be hidden
        // by the case before.
        DoorSettings settings;
        std::string why;
        ASSERT_TRUE(parse_drop_file(c.text, &settings, &why)) << why << ": " << testing::PrintToString(c.text);
        EXPECT_EQ(settings.handle, c.handle) << testing::PrintToString(c.text);
        EXPECT_EQ(settings.telnet, c.telnet) << testing::PrintToString(c.text);
        EXPECT_EQ(settings.ansi, c.ansi) << testing::PrintToString(c.text);
        EXPECT_EQ(settings.minutes_left, c.minutes) << testing::PrintToString(c.text);
        EXPECT_EQ(settings.bits_per_second, c.speed) << testing::PrintToString(c.text);
        // None of these files names a screen height, so the rows must come out as 25.
        EXPECT_EQ(settings.rows, 25);
    }
}

TEST(DropFile, DoorSysByItsShape) {
    std::string text = lines({"COM1:", "2400", "8", "1", "2400", "Y", "N", "Y", "Y", "Name", "Town", "555", "555",
                              "pw", "20", "5", "12/25/26", "600", "10", "GR", "24"});
    DoorSettings settings;
    std::string why;
    ASSERT_TRUE(parse_drop_file(text, &settings, &why)) << why;
    EXPECT_EQ(settings.handle, -1);
    EXPECT_EQ(settings.port, 1);
    EXPECT_EQ(settings.minutes_left, 10);
    EXPECT_EQ(settings.bits_per_second, 2400);
    EXPECT_TRUE(settings.ansi);
    EXPECT_EQ(settings.rows, 24);
    std::string ascii = text;
    ascii.replace(ascii.find("GR"), 2, "NG");
    ASSERT_TRUE(parse_drop_file(ascii, &settings, &why)) << why;
    EXPECT_FALSE(settings.ansi);
    std::string local = text;
    local.replace(0, 5, "COM0:");
    ASSERT_TRUE(parse_drop_file(local, &settings, &why)) << why;
    EXPECT_EQ(settings.handle, -1) << "standard input and output, as for any port";
    EXPECT_EQ(settings.port, 0) << "a local caller";
    std::string fourth = text;
    // Five characters, "COM1:", give way to four, so this covers both lower case and a missing
    // colon. The line ending after them stays in place.
    fourth.replace(0, 5, "com4");
    ASSERT_TRUE(parse_drop_file(fourth, &settings, &why)) << why;
    EXPECT_EQ(settings.port, 4);
    std::string tall = text;
    // The search runs from the end because "2400" near the top also contains "24". A search from
    // the front would change the speed and leave the rows alone.
    tall.replace(tall.rfind("24"), 2, "50");
    ASSERT_TRUE(parse_drop_file(tall, &settings, &why)) << why;
    EXPECT_EQ(settings.rows, 25) << "the picture's 25 rows at most";
}

TEST(DropFile, DorinfoByItsShape) {
    struct {
        std::string text;
        int port;
        long speed, minutes;
        bool ansi;
    } cases[] = {
        {lines({"THISTLE BBS", "ADA", "QUILLFEN", "COM2", "2400 BAUD,N,8,1", "0", "JOHN", "DOE", "TOWN", "1", "30",
                "45", "-1"}),
         2, 2400, 45, true},
        {lines({"BBS", "A", "B", "COM0", "0 BAUD,N,8,1", "0", "C", "D", "E", "0", "10", "5"}, "\n"), 0, 0, 5, false},
        {lines({"BBS", "A", "B", "COM1", "38400 BAUD,N,8,1", "0", "C", "D", "E", "1", "10", "-1"}), 1, 38400, -1, true},
    };
    for (const auto& c : cases) {
        DoorSettings settings;
        std::string why;
        ASSERT_TRUE(parse_drop_file(c.text, &settings, &why)) << why << ": " << testing::PrintToString(c.text);
        EXPECT_EQ(settings.port, c.port) << testing::PrintToString(c.text);
        EXPECT_EQ(settings.bits_per_second, c.speed) << testing::PrintToString(c.text);
        EXPECT_EQ(settings.minutes_left, c.minutes) << testing::PrintToString(c.text);
        EXPECT_EQ(settings.ansi, c.ansi) << testing::PrintToString(c.text);
        EXPECT_EQ(settings.handle, -1);
    }
    DoorSettings settings;
    std::string why;
    // Five lines are enough to recognise the format but not to fill it, so the reason can name the
    // file type and the count it needs.
    EXPECT_FALSE(parse_drop_file(lines({"BBS", "A", "B", "COM1", "2400 BAUD"}), &settings, &why));
    EXPECT_EQ(why, "a DORINFO1.DEF of 5 lines, not at least 12");
    EXPECT_FALSE(parse_drop_file(lines({"BBS", "A", "B", "COM1", "2400", "0", "C", "D", "E", "ANSI", "10", "5"}),
                                 &settings, &why));
}

TEST(DropFile, WhatIsNoDropFile) {
    const std::string good[] = {"2", "5", "38400", "BBS", "1", "N", "a", "10", "45", "1", "1"};
    auto with = [&](int line, const char* text) {
        std::string file;
        for (int i = 0; i < 11; ++i) file += (i == line ? std::string(text) : good[i]) + "\r\n";
        return file;
    };
    // The string with a NUL needs its explicit length of 4, or it would end after the "2". Its
    // literal is in two pieces because "\05" would be read as a single octal escape.
    const std::string cases[] = {
        "", "\r\n\r\n", "just one line\n", with(0, "3"), with(0, "x"), with(1, "-"), with(1, ""), with(8, "ten"),
        with(9, "ANSI"), std::string("2\0" "5\n", 4), "COM1:\r\n2400\r\n",
        lines({"COM1:", "2400", "8", "1", "2400", "Y", "N", "Y", "Y", "Name", "Town", "555", "555", "pw", "20", "5",
               "12/25/26", "600", "ten", "GR", "24"}),
    };
    for (const std::string& text : cases) {
        DoorSettings settings;
        std::string why;
        EXPECT_FALSE(parse_drop_file(text, &settings, &why)) << testing::PrintToString(text);
        // A refusal must also give a reason, whatever was wrong with the text.
        EXPECT_FALSE(why.empty());
    }
    // The reason names the count of lines, and is cut to its room.
    DoorSettings settings;
    std::string why;
    EXPECT_FALSE(parse_drop_file(lines({"2", "5", "38400"}), &settings, &why));
    EXPECT_EQ(why, "a DOOR32.SYS of 3 lines, not at least 10");
    // Eight bytes hold seven characters and the terminating NUL, so the reason must stop at "a
    // DOOR3" and still be a proper string.
    char small[8];
    EXPECT_FALSE(read_drop_file("2\n5\n", 4, &settings, small, sizeof small));
    EXPECT_STREQ(small, "a DOOR3");
}

TEST(DoorOptions, WhatTheCommandLineAsks) {
    // A handle of -1 means none was given, and cases that leave it out get that by default. The
    // unknown field is set only where the refusal is for an option the door does not know. A bad
    // or missing value for a known option leaves it null.
    struct {
        std::vector<const char*> argv;
        bool good;
        const char* drop_file;
        bool telnet;
        long idle;
        const char* unknown;
        long handle = -1;
    } cases[] = {
        {{"twad"}, true, nullptr, false, 5, nullptr},
        {{"twad", "-H", "1234", "door32.sys"}, true, "door32.sys", false, 5, nullptr, 1234},
        {{"twad", "-SOCKET", "0"}, true, nullptr, false, 5, nullptr, 0},
        {{"twad", "-H"}, false, nullptr, false, 5, nullptr},
        {{"twad", "-H", "12a"}, false, nullptr, false, 5, nullptr},
        {{"twad", "-H", "-1"}, false, nullptr, false, 5, nullptr},
        {{"twad", "-H", "1234567890"}, false, nullptr, false, 5, nullptr},  // past a 32-bit count
        {{"twad", "/bbs/door32.sys"}, true, "/bbs/door32.sys", false, 5, nullptr},
        {{"twad", "--telnet", "--idle", "0"}, true, nullptr, true, 0, nullptr},
        {{"twad", "--idle", "1440", "d.sys"}, true, "d.sys", false, 1440, nullptr},
        {{"twad", "--", "--telnet"}, true, "--telnet", false, 5, nullptr},  // a drop file of that name
        {{"twad", "-"}, true, "-", false, 5, nullptr},
        {{"twad", "a", "b"}, false, nullptr, false, 5, nullptr},
        {{"twad", "--idle"}, false, nullptr, false, 5, nullptr},
        {{"twad", "--idle", "1441"}, false, nullptr, false, 5, nullptr},
        {{"twad", "--idle", "-3"}, false, nullptr, false, 5, nullptr},
        {{"twad", "--color"}, false, nullptr, false, 5, "--color"},
    };
    for (const auto& c : cases) {
        DoorOptions options;
        std::string why;
        // The vector has no null pointer after its last argument, unlike the argv of main, so the
        // parser must stop by the count. An option at the end with its value missing, such as
        // "-H", tests exactly that.
        bool good = door_options_of(int(c.argv.size()), c.argv.data(), &options, &why);
        std::string line = testing::PrintToString(c.argv);
        EXPECT_EQ(good, c.good) << line;
        if (!good) {
            EXPECT_FALSE(why.empty()) << line;
            EXPECT_STREQ(options.unknown, c.unknown) << line;
            // After a refusal the remaining options have no promised values, so they are not
            // compared.
            continue;
        }
        EXPECT_STREQ(options.drop_file, c.drop_file) << line;
        EXPECT_EQ(options.telnet, c.telnet) << line;
        EXPECT_EQ(options.idle_minutes, c.idle) << line;
        EXPECT_EQ(options.handle, c.handle) << line;
    }
}

TEST(Telnet, CommandsAreTakenOutAndTwoFiveFiveIsDoubled) {
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x01b"
    // would be one escape, not a 1 and a "b". The s suffix keeps strings with zero bytes at their
    // full length.
    struct {
        std::string in, data;
    } cases[] = {
        {"plain", "plain"},
        {"\xff\xff", "\xff"},                                 // IAC IAC is the byte
        {"a\xff\xfb\x01" "b\xff\xfd\x03" "c", "abc"},          // WILL ECHO, DO SGA
        {"\xff\xfa\x18\x00VT100\xff\xf0\x1b"s, "\x1b"},       // a subnegotiation, then Escape
        {"\xff\xfa\x1f\xff\xff\x00\xff\xf0x"s, "x"},          // IAC IAC inside one
        {"\xff\xf1\xff\xf9z", "z"},                           // NOP, GA
    };
    for (const auto& c : cases) {
        // Whole, and a byte at a time: split commands too.
        for (bool bytewise : {false, true}) {
            // The reader remembers a half-read command between calls, so each pass needs a new
            // one. Data is added to the same string call by call, which is why both passes can
            // expect the same result.
            TelnetReader reader;
            std::string data;
            if (bytewise) {
                for (char byte : c.in) telnet_read(reader, reinterpret_cast<const uint8_t*>(&byte), 1, data);
            } else {
                telnet_read(reader, reinterpret_cast<const uint8_t*>(c.in.data()), int(c.in.size()), data);
            }
            EXPECT_EQ(data, c.data) << testing::PrintToString(c.in) << (bytewise ? " a byte at a time" : "");
        }
    }
    std::string out;
    telnet_escape(std::string("a\xff" "b", 3), out);
    EXPECT_EQ(out, "a\xff\xff" "b");
    out.clear();
    // The CR LF pair passes unchanged, while the CR before "z" and the one at the end each gain a
    // NUL. A CR that ends the text counts as being on its own, so a caller must hand over both
    // bytes of a line ending in one call.
    telnet_escape("x\r\ny\rz\r", out);
    EXPECT_EQ(out, "x\r\ny\r\0z\r\0"s) << "a carriage return on its own goes as CR NUL";
}

// A NAWS for a 27-row window split after IAC SB: no byte of it is data,
// however the reads cut it, and the size is the client's.
TEST(Telnet, AWindowSizeSplitAcrossReadsLeaksNothing) {
    // The size is two 16-bit numbers, high byte first: 00 50 is 80 columns and 00 1B is 27 rows.
    // The 1B is also the code of Escape, so if it leaked out as data it would look like a key
    // press.
    const std::string naws = "\xff\xfa\x1f\x00\x50\x00\x1b\xff\xf0"s;
    // The cuts run from 1 to 8 in the nine bytes, so neither read is empty. A cut after 6 falls
    // between the two bytes of the row count, and the reader has to keep the first until the
    // second comes.
    for (size_t cut = 1; cut < naws.size(); ++cut) {
        TelnetReader reader;
        std::string data, replies;
        telnet_read(reader, reinterpret_cast<const uint8_t*>(naws.data()), int(cut), data, &replies);
        telnet_read(reader, reinterpret_cast<const uint8_t*>(naws.data() + cut), int(naws.size() - cut), data,
                    &replies);
        EXPECT_EQ(data, "") << "cut after " << cut;
        EXPECT_EQ(reader.window_rows, 27) << "cut after " << cut;
        EXPECT_EQ(reader.window_columns, 80) << "cut after " << cut;
    }
}

// On a line of its own the door asks for character mode and answers only
// what changes an option's state; on a board's it says nothing.
TEST(Telnet, NegotiatesOnlyOnALineOfItsOwn) {
    TelnetReader reader;
    std::string out;
    telnet_negotiate(reader, out);
    // The opening offer is WILL ECHO, WILL SGA and DO NAWS. The first step below is the client
    // agreeing to these three, so it needs no answer.
    EXPECT_EQ(out, "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x1f");
    // The steps share one reader and depend on their order. DONT ECHO gets an answer only because
    // echo was agreed to before it, and WONT TTYPE gets none because that option was never on.
    struct {
        std::string in, replies;
    } steps[] = {
        {"\xff\xfd\x01\xff\xfd\x03\xff\xfb\x1f", ""},  // DO ECHO, DO SGA, WILL NAWS: agreed, no answer
        {"\xff\xfd\x01", ""},                              // DO ECHO again: no change, no answer
        {"\xff\xfd\x18", "\xff\xfc\x18"},                  // DO TTYPE: refused
        {"\xff\xfb\x18", "\xff\xfe\x18"},                  // WILL TTYPE: refused
        {"\xff\xfc\x18", ""},                              // WONT TTYPE: already off
        {"\xff\xfe\x01", "\xff\xfc\x01"},                  // DONT ECHO: off, and said so
        {"\xff\xfb\x00"s, "\xff\xfd\x00"s},                // WILL BINARY: welcome
    };
    for (const auto& step : steps) {
        std::string data, replies;
        telnet_read(reader, reinterpret_cast<const uint8_t*>(step.in.data()), int(step.in.size()), data, &replies);
        EXPECT_EQ(replies, step.replies) << testing::PrintToString(step.in);
        EXPECT_EQ(data, "");
    }
    // This reader never went through telnet_negotiate. The same DO TTYPE that was refused above
    // now gets no reply, even though a string for replies is passed in.
    TelnetReader board;
    std::string data, replies;
    const std::string asked = "\xff\xfd\x18\xff\xfb\x01";
    telnet_read(board, reinterpret_cast<const uint8_t*>(asked.data()), int(asked.size()), data, &replies);
    EXPECT_EQ(replies, "") << "a board's connection: no command of the door's";
}

TextScreen screen_of_blanks() {
    // Attribute 7 is light grey on black. Giving each cell a blank in that colour makes the screen
    // equal to a freshly cleared one, so later output comes only from what a test puts there.
    TextScreen screen{};
    reset_screen(screen);
    for (auto& row : screen.cells)
        for (Cell& cell : row) cell = Cell{' ', 7};
    return screen;
}

// Rows and columns count from 1, as in cursor sequences, while the array counts from 0. Nothing
// wraps or is checked, so the text must end within its row.
void put(TextScreen& screen, int row, int column, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) screen.cells[row - 1][column - 1 + i] = Cell{uint8_t(text[i]), attribute};
}

TEST(AnsiSys, OnlyItsSequencesAndCodePage437Bytes) {
    TerminalView view;
    // True colour is asked for, yet the ANSI.SYS dialect must still come down to the 30-37 and
    // 40-47 codes with bold.
    reset_view(view, 25, 80, ColourMode::TRUE_COLOUR, GlyphSet::CP437, true, Dialect::ANSI_SYS);
    TextScreen screen = screen_of_blanks();
    std::string out;
    // The first drawing of a blank screen is just colour, home and clear, with no cells written.
    // It also sets what the view believes is on show, and later calls send only the differences.
    render_rows(view, screen, ALL_ROWS, out);
    EXPECT_EQ(out, "\x1b[0;37;40m\x1b[H\x1b[2J");
    out.clear();
    put(screen, 3, 16, "\xFD\xC4$", 9);
    put(screen, 20, 1, "\xC4", 8);
    put(screen, 20, 6, "a", 8);
    // Bit 0 stands for row 1, so the bit left out is row 21, the marquee's. In row 20 the mark in
    // column 1 and the "a" in column 6 are four blanks apart, which is short enough to write.
    render_rows(view, screen, ALL_ROWS & ~(1u << 20), out);
    // Light blue is bold blue, dark grey bold black; a short gap is
    // written over.
    EXPECT_EQ(out, "\x1b[3;16H\x1b[0;1;34;40m\xFD\xC4$\x1b[20;1H\x1b[0;1;30;40m\xC4    a");
    // A longer one is a move forward along the row, not to a column.
    out.clear();
    put(screen, 20, 30, "b", 8);
    render_rows(view, screen, 1u << 19, out);
    // The "a" in column 6 left the cursor in column 7, and 30 - 7 = 23. The colour is unchanged,
    // so no colour code is sent again.
    EXPECT_EQ(out, "\x1b[23C" "b");
    // A marquee step is the row written again: ANSI.SYS deletes nothing.
    out.clear();
    for (int column = 1; column <= 80; ++column) put(screen, 21, column, std::string(1, char('A' + column % 26)), 15);
    render_rows(view, screen, 1u << 20, out);
    // The first marquee drawing is thrown away; it only teaches the view what the row holds. The
    // next one moves each letter one column to the left, the case where another terminal could
    // delete a character instead.
    out.clear();
    for (int column = 1; column <= 80; ++column) put(screen, 21, column, std::string(1, char('A' + (column + 1) % 26)), 15);
    render_rows(view, screen, 1u << 20, out);
    EXPECT_EQ(out.find("\x1b[P"), std::string::npos);
    EXPECT_FALSE(std::regex_search(out, std::regex("\x1b\\[[0-9;]*G"))) << "no move to a column";
    EXPECT_EQ(out.substr(0, 7), "\x1b[21;1H") << "back to the row's start by a move";
    EXPECT_EQ(out.find('\r'), std::string::npos) << "no bare carriage return";
}

TEST(AnsiSys, ControlGlyphsGoAsAsciiStandIns) {
    TerminalView view;
    reset_view(view, 25, 80, ColourMode::ANSI_16, GlyphSet::CP437, true, Dialect::ANSI_SYS);
    TextScreen screen = screen_of_blanks();
    std::string out;
    render_rows(view, screen, ALL_ROWS, out);
    out.clear();
    put(screen, 1, 1, "\x1b\x07\x7f", 7);
    render_rows(view, screen, 1, out);
    // Checking starts after the "m" that ends a colour sequence, so that sequence's own Escape is
    // not counted. If there is no "m", npos + 1 wraps to 0 and the whole output is checked. The
    // cast keeps bytes from 0x80 up from comparing as negative.
    for (char c : out.substr(out.find('m') + 1)) EXPECT_GE(uint8_t(c), 0x20) << "a control byte sent";
}

TEST(AsciiText, LinesOfTextTheMarqueeOnOneLineEachClosingLineOnce) {
    AsciiView view;
    TextScreen screen = screen_of_blanks();
    put(screen, 3, 1, "$$$\xFD", 9);
    put(screen, 20, 1, std::string(80, '\xC4'), 8);
    std::string out;
    render_ascii(view, screen, ALL_ROWS, out);
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    // Rows 1 to 20 as lines, the last the rule; a row at most 79 columns.
    std::string expected = "\r\n\r\n$$$2";
    // A line break comes before a row, not after it: two breaks lead to row 3, then one for each
    // row from 4 to 20. The last row is left open, with the cursor at its end.
    for (int row = 4; row <= 20; ++row) expected += "\r\n";
    EXPECT_EQ(out, expected + std::string(79, '-'));
    out.clear();
    // Column 80 is past the 79 that are sent, so the "T" is not seen yet and the line is all
    // blanks.
    put(screen, 21, 80, "T", 15);
    render_ascii(view, screen, 1u << 20, out);
    EXPECT_EQ(out, "\r\n" + std::string(79, ' '));
    out.clear();
    put(screen, 21, 79, "Th", 15);
    // Now the "T" is in column 79 and the "h" in the column that is cut. The marquee already has
    // its line, so a bare carriage return goes back over it instead of starting another.
    render_ascii(view, screen, 1u << 20, out);
    EXPECT_EQ(out, "\r" + std::string(78, ' ') + "T") << "redrawn over itself";
    // A closing line: once, whatever its fades.
    out.clear();
    // The output is collected over all six colours, so a second copy of the text would show.
    // Blanking the row first removes the letters left by the marquee steps above.
    for (int colour : {8, 7, 15, 7, 8, 0}) {
        put(screen, 21, 1, std::string(80, ' '), 15);
        put(screen, 21, 31, "The Thistlewickharbor BBS", uint8_t(colour));
        render_ascii(view, screen, 1u << 20, out);
    }
    EXPECT_EQ(out, "\r\n" + std::string(30, ' ') + "The Thistlewickharbor BBS");
    out.clear();
    // Drawing leaves the last line open, so finishing has to end it.
    finish_ascii(view, out);
    EXPECT_EQ(out, "\r\n");
}

}  // namespace
