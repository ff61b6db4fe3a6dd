/*
 * Checks how a command line is turned into a request, how an argument is made fit to show, and
 * what the usage text mentions. The first two tests are tables, a row for each case, run through
 * request_of and shown_argument; the third searches USAGE for fixed strings. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../../platform/terminal/options.h"

namespace {

TEST(Options, WhatTheCommandLineAsksFor) {
    // The third value is the argument to be blamed, or null where the row has none to check.
    // Options and operands are judged from left to right, so swapping "--bogus" and "words"
    // changes both the request and the argument blamed.
    struct { std::vector<const char*> arguments; Request request; const char* bad; } cases[] = {
        {{}, Request::RUN, nullptr},
        {{"--help"}, Request::HELP, nullptr},
        {{"--version"}, Request::VERSION, nullptr},
        {{"--version", "--help"}, Request::VERSION, nullptr},  // the first one answers
        {{"-h"}, Request::BAD_OPTION, "-h"},
        {{"--helpme"}, Request::BAD_OPTION, "--helpme"},
        {{"-"}, Request::BAD_OPTION, "-"},
        {{"--bogus", "words"}, Request::BAD_OPTION, "--bogus"},
        {{"words", "--bogus"}, Request::BAD_OPERAND, "words"},  // the first one answers
        {{"words"}, Request::BAD_OPERAND, "words"},             // the advertisement takes no operands
        {{"--"}, Request::RUN, nullptr},
        {{"--", "--help"}, Request::BAD_OPERAND, "--help"},     // "--" ends the options
        {{"--", "--"}, Request::BAD_OPERAND, "--"},
        {{"--door"}, Request::DOOR, nullptr},
        {{"--door", "door32.sys"}, Request::DOOR, nullptr},
        {{"--door", "--bogus"}, Request::DOOR, nullptr},  // the rest is the door's
    };
    for (const auto& c : cases) {
        // The program's name goes first, as main receives it: the row "--", "--help" becomes three
        // arguments, and the blamed one is the third.
        std::vector<const char*> argv = {"twad"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const char* bad = nullptr;
        EXPECT_EQ(request_of(int(argv.size()), argv.data(), &bad), c.request) << argv.size();
        if (c.bad != nullptr) {
            EXPECT_STREQ(bad, c.bad);
        }
    }
}

// Control bytes, DEL and bytes that form no valid UTF-8 must come out as a backslash, x and two
// hex digits, while valid printable UTF-8 passes unchanged. In the rows with 9b the literal is
// split before "6n", because a hex escape takes in each hex digit that follows and would swallow
// the 6.
TEST(Options, AnArgumentIsShownWithoutControlBytes) {
    struct { const char* argument; const char* shown; } cases[] = {
        {"-x", "-x"},
        {"-\x1b[6n", "-\\x1b[6n"},                  // a terminal query
        {"-\x07\x7f\t\r\n", "-\\x07\\x7f\\x09\\x0d\\x0a"},
        {"-\xc2\x9b" "6n", "-\\xc2\\x9b6n"},        // CSI as a C1 control in UTF-8
        {"-\x9b" "6n", "-\\x9b6n"},                // CSI as a raw byte
        {"-caf\xc3\xa9-\xe2\x94\x80", "-caf\xc3\xa9-\xe2\x94\x80"},  // UTF-8 text stays
        {"-\xc3", "-\\xc3"},                      // cut short
        {"-\xed\xa0\x80", "-\\xed\\xa0\\x80"},     // a surrogate
        {"-\xc0\xaf", "-\\xc0\\xaf"},              // an overlong slash
    };
    for (const auto& c : cases) EXPECT_EQ(shown_argument(c.argument), c.shown) << c.shown;
}

TEST(Options, TheUsageNamesEscapeAndTheDosProgram) {
    std::string usage = USAGE;
    EXPECT_NE(usage.find("Escape"), std::string::npos);
    EXPECT_NE(usage.find("TWAD.COM"), std::string::npos);
    EXPECT_NE(usage.find("--version"), std::string::npos);
    EXPECT_NE(usage.find("--door [--telnet] [--idle MINUTES] [-H HANDLE] [DROPFILE]"), std::string::npos);
}

}  // namespace
