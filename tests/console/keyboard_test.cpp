/*
 * Runs poll_key inside sim::run against a simulated machine and checks what it gives for keyboard
 * buffer entries and for redirected input. The setup callback loads the buffer or the input, the
 * body polls, and each result is copied into a string at once so that it can be compared after the
 * run has ended. Zero bytes are part of the results, so strings here are built and compared by
 * length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure.h"

namespace {

std::string str(ByteView text) { return std::string(text.bytes, size_t(text.length)); }

// The results of polling until the buffer is empty and one poll more.
std::vector<std::string> poll_all(std::vector<KeyEntry> entries, bool enhanced) {
    std::vector<std::string> results;
    sim::run([&] {
        // With one entry this makes two polls: results[0] belongs to the entry and results[1]
        // shows whether the buffer is then empty.
        size_t polls = entries.size() + 1;
        for (size_t i = 0; i < polls; ++i) results.push_back(str(poll_key()));
    }, [&](sim::Machine& m) {
        m.enhanced_keyboard = enhanced;
        m.keys.assign(entries.begin(), entries.end());
    });
    return results;
}

// The zero byte needs the count form of the constructor, since a "\0" literal would convert to an
// empty string.
std::string two(uint8_t scan) { return std::string(1, '\0') + char(scan); }

TEST(PollKey, EntriesBecomeResults) {
    struct { KeyEntry entry; bool enhanced; std::string result; } cases[] = {
        {{27, 0x01}, false, "\x1b"},
        {{13, 0x1C}, false, "\r"},
        {{3, 0x2E}, false, "\x03"},
        {{'a', 0x1E}, false, "a"},
        {{0, 72}, false, two(72)},      // Up
        {{0, 59}, false, two(59)},      // F1
        {{0, 0x03}, false, two(0x03)},  // Ctrl-2
        {{0, 0x0F}, false, two(0x0F)},  // Shift-Tab
        {{0, 0x8C}, false, two(0x8C)},  // Alt-F12
        {{0, 0x4C}, false, ""},         // keypad 5: not reported
        {{0, 0x8D}, false, ""},         // Ctrl-Up: not reported
        {{0, 0x1A}, false, ""},         // Alt-[: not reported
        {{0xE0, 72}, true, two(72)},    // grey Up on a 101-key keyboard
        {{0xF0, 0x30}, true, two(0x30)},
        {{0xE0, 0}, true, ""},
        {{0xE0, 72}, false, "\xE0"},    // without the enhanced functions it is a character
    };
    for (const auto& c : cases) {
        std::vector<std::string> results = poll_all({c.entry}, c.enhanced);
        EXPECT_EQ(results[0], c.result) << int(c.entry.character) << "/" << int(c.entry.scan);
        EXPECT_EQ(results[1], "") << "the entry stays consumed";
    }
}

TEST(PollKey, KeysComeOnePerPollInOrder) {
    EXPECT_EQ(poll_all({{'x', 0}, {'y', 0}}, false), (std::vector<std::string>{"x", "y", ""}));
}

// The {0, 0} entry uses up no poll of its own: of the three polls made for two entries, the first
// already gives "k" and the other two find nothing.
TEST(PollKey, CtrlBreakEntryIsSkipped) {
    EXPECT_EQ(poll_all({{0, 0}, {'k', 0}}, false), (std::vector<std::string>{"k", "", ""}));
    EXPECT_EQ(poll_all({{0, 0}}, false), (std::vector<std::string>{"", ""}));
}

TEST(PollKey, RedirectedInputGivesOneByteAPollAndEndsTheRunAtItsEnd) {
    std::vector<std::string> results;
    int status = sim::run([&] {
        // The loop has no exit, so the run can finish only if poll_key itself ends it once the
        // three bytes are used up.
        for (;;) results.push_back(str(poll_key()));
    }, [](sim::Machine& m) {
        m.stdin_redirected = true;
        // The length 3 keeps the zero byte inside the input; it must come back as a one-byte
        // result, not as the start of a two-byte key.
        m.input = std::string("a\0\x1b", 3);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(results, (std::vector<std::string>{"a", std::string(1, '\0'), "\x1b"}));
    EXPECT_EQ(sim::machine.report, "") << "the end of input is not a failure";
}

}  // namespace
