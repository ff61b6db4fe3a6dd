/*
 * Checks how request_of sorts command lines into requests, from a table of arguments, and that
 * USAGE mentions three words a user needs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../platform/terminal/options.h"

namespace {

TEST(Options, WhatTheCommandLineAsksFor) {
    // A null bad means that the case expects no offending argument.
    struct { std::vector<const char*> arguments; Request request; const char* bad; } cases[] = {
        {{}, Request::RUN, nullptr},
        {{"--help"}, Request::HELP, nullptr},
        {{"--version"}, Request::VERSION, nullptr},
        {{"--version", "--help"}, Request::VERSION, nullptr},  // the first one answers
        {{"-h"}, Request::BAD_OPTION, "-h"},
        {{"--helpme"}, Request::BAD_OPTION, "--helpme"},
        {{"-"}, Request::BAD_OPTION, "-"},
        {{"words", "--bogus"}, Request::BAD_OPTION, "--bogus"},
        {{"words"}, Request::RUN, nullptr},       // the advertisement takes no arguments
        {{"--", "--help"}, Request::RUN, nullptr},  // "--" ends the options
    };
    for (const auto& c : cases) {
        // The program's name goes first, as in a real argv, so a case without arguments still
        // passes a count of 1.
        std::vector<const char*> argv = {"twad"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const char* bad = nullptr;
        EXPECT_EQ(request_of(int(argv.size()), argv.data(), &bad), c.request) << argv.size();
        // Where no bad argument is expected, whatever request_of leaves in bad goes unchecked.
        if (c.bad != nullptr) {
            EXPECT_STREQ(bad, c.bad);
        }
    }
}

// Looks for substrings only, so the usage can be reworded freely as long as these three remain.
TEST(Options, TheUsageNamesEscapeAndTheDosProgram) {
    std::string usage = USAGE;
    EXPECT_NE(usage.find("Escape"), std::string::npos);
    EXPECT_NE(usage.find("TWAD.COM"), std::string::npos);
    EXPECT_NE(usage.find("--version"), std::string::npos);
}

}  // namespace
