// The terminal's keys, read arrival by arrival through the backend's own
// reading loop from a scripted terminal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../platform/terminal/key_arrivals.h"

namespace {

constexpr int64_t MS = 1000000;

struct Arrival {
    std::string bytes;
    bool more_follows_at_once = false;  // the rest of a sequence comes within the wait
};

// A terminal that has received what the script says by the time it is
// asked, and keeps what is not read.
struct ScriptedTerminal {
    std::string unread;
    int64_t clock = 0;
    int answered = 0;
    std::vector<int> reads;  // the size of every read

    int waiting(bool) { return int(unread.size()); }
    int read(uint8_t* bytes, int room) {
        int n = room < int(unread.size()) ? room : int(unread.size());
        std::memcpy(bytes, unread.data(), size_t(n));
        unread.erase(0, size_t(n));
        reads.push_back(n);
        return n;
    }
    int64_t now() { return clock; }
    void answers(int64_t, int count) { answered += count; }
};

struct Outcome {
    std::vector<KeyEntry> entries;
    std::string unread;
    int answers = 0;
    std::vector<int> reads;
};

// Each arrival comes, and the idle that saw it reads; the next comes 5 ms
// later when it follows at once and otherwise 100 ms later, past the wait
// for a sequence's rest; the last check comes 100 ms after the last. As
// the idle does, a check comes too when a held start of a sequence is due
// before anything else comes.
Outcome run(const std::vector<Arrival>& arrivals) {
    KeyBuffer buffer;
    KeyReader reader;
    ScriptedTerminal terminal;
    // On to next_ns, with a check on the way where a held start of a
    // sequence falls due first.
    auto wait_until = [&](int64_t next_ns) {
        bool for_held = false;
        int64_t wait = wait_for_held_keys(reader, terminal.clock, next_ns - terminal.clock, &for_held);
        if (for_held) {
            terminal.clock += wait;
            read_arrivals(reader, buffer, true, false, terminal);
        }
        terminal.clock = next_ns;
    };
    for (const Arrival& arrival : arrivals) {
        terminal.unread += arrival.bytes;
        read_arrivals(reader, buffer, true, true, terminal);
        wait_until(terminal.clock + (arrival.more_follows_at_once ? 5 : 100) * MS);
    }
    read_arrivals(reader, buffer, true, false, terminal);
    Outcome outcome;
    KeyEntry entry;
    while (take_entry(buffer, &entry)) outcome.entries.push_back(entry);
    outcome.unread = terminal.unread;
    outcome.answers = terminal.answered;
    outcome.reads = terminal.reads;
    return outcome;
}

std::string shown(const std::vector<KeyEntry>& entries) {
    std::string text;
    for (const KeyEntry& e : entries) text += "(" + std::to_string(e.character) + "," + std::to_string(e.scan) + ")";
    return text;
}

TEST(KeyArrivals, ArrivalsBecomeEntriesAndWhatFollowsAnEscapeStaysUnread) {
    const KeyEntry ESC{27, 0x01}, X{'x', 0}, ALT_UP{0, 0x98}, UP{0, 0x48}, ALT_F1{0, 0x68};
    struct {
        const char* name;
        std::vector<Arrival> arrivals;
        std::vector<KeyEntry> entries;
        const char* unread;
    } cases[] = {
        {"Escape, then x apart", {{"\x1b"}, {"x"}}, {ESC}, "x"},
        {"x, then Escape apart", {{"x"}, {"\x1b"}}, {X, ESC}, ""},
        // As tmux and GNU screen send a held Escape with the next key.
        {"Escape and x in one arrival", {{"\x1bx"}}, {ESC}, ""},
        {"Escape, then a command typed ahead", {{"\x1b"}, {"ls\r"}}, {ESC}, "ls\r"},
        {"Escape and a command in one arrival", {{"\x1bls\r"}}, {ESC}, "s\r"},
        {"a sequence split across reads", {{"\x1b[", true}, {"A"}}, {UP}, ""},
        {"a lone Escape split from what follows", {{"\x1b", true}, {"x"}}, {ESC}, ""},
        {"x, then Escape and x in one arrival", {{"x\x1bx"}}, {X, ESC}, ""},
        {"rxvt's Alt+Up", {{"\x1b\x1b[A"}}, {ALT_UP}, ""},
        {"rxvt's Alt+Up in SS3 form", {{"\x1b\x1bOA"}}, {ALT_UP}, ""},
        {"rxvt's Alt+F1", {{"\x1b\x1b[11~"}}, {ALT_F1}, ""},
        // More than a few bytes are a paste, read in one piece.
        {"a paste with an Escape in it", {{"x\x1bpasted text"}}, {X, ESC}, ""},
    };
    for (const auto& c : cases) {
        Outcome outcome = run(c.arrivals);
        EXPECT_EQ(shown(outcome.entries), shown(c.entries)) << c.name;
        EXPECT_EQ(outcome.unread, c.unread) << c.name;
    }
}

// The answer to the position question is read a byte at a time up to its
// ';', then two at a time: nothing past it is read, and it is no key.
TEST(KeyArrivals, AnAnswerIsReadNoFurtherThanItGoes) {
    Outcome outcome = run({{"\x1b[21;1R"}});
    EXPECT_EQ(outcome.answers, 1);
    EXPECT_TRUE(outcome.entries.empty());
    EXPECT_EQ(outcome.reads, (std::vector<int>{1, 1, 1, 1, 1, 2}));
}

TEST(KeyArrivals, AFullBufferDropsWhatArrives) {
    Outcome outcome = run({{"abcdefghijklmnopqrst"}});
    ASSERT_EQ(outcome.entries.size(), 15u);
    EXPECT_EQ(outcome.entries.front().character, 'a');
    EXPECT_EQ(outcome.entries.back().character, 'o');
    EXPECT_EQ(outcome.unread, "") << "dropped, as the BIOS drops it, not left";
}

// A flood is read a bounded piece at a time: one check reads sixteen
// pieces and leaves the rest for the next, so that it holds nothing up.
TEST(KeyArrivals, AFloodIsReadInBoundedPieces) {
    KeyBuffer buffer;
    KeyReader reader;
    ScriptedTerminal terminal;
    terminal.unread = std::string(100000, 'f');
    read_arrivals(reader, buffer, true, true, terminal);
    EXPECT_EQ(terminal.reads, std::vector<int>(16, 256));
    EXPECT_EQ(terminal.unread.size(), 100000u - 16 * 256);
    EXPECT_EQ(buffer.count, 15);
}

TEST(KeyArrivals, NothingIsReadWhileKeysAreNotWanted) {
    KeyBuffer buffer;
    KeyReader reader;
    ScriptedTerminal terminal;
    terminal.unread = "abc";
    read_arrivals(reader, buffer, false, true, terminal);
    EXPECT_EQ(terminal.unread, "abc");
    EXPECT_EQ(buffer.count, 0);
}

}  // namespace
