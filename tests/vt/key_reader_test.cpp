// The key reader: bytes as they arrive on a connection, with their times,
// into the keyboard buffer, a key's sequence split across reads held for
// its rest, and the terminal's answers to the position question counted
// apart from the keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../platform/vt/key_reader.h"

namespace {

constexpr int64_t MS = 1000000;

struct Arrival {
    int64_t at_ms;
    std::string bytes;
};

struct Outcome {
    std::string keys;  // each entry: its character, or '#' and the scan code's hex for a named key
    int answers = 0;
};

std::string shown(const KeyEntry& entry) {
    static const char DIGITS[] = "0123456789ABCDEF";
    if (entry.character == KEY_ESCAPE) return "<Esc>";
    if (entry.character != 0) return std::string(1, char(entry.character));
    return std::string("#") + DIGITS[entry.scan >> 4] + DIGITS[entry.scan & 15];
}

// Feeds the arrivals at their times, and between them lets the held
// sequence's deadline pass where it comes first, as a backend's idle does.
Outcome read_all(const std::vector<Arrival>& arrivals, int64_t end_ms = 1000) {
    KeyReader reader;
    KeyBuffer keys;
    Outcome outcome;
    for (const Arrival& arrival : arrivals) {
        int64_t deadline = held_keys_deadline(reader);
        if (deadline >= 0 && deadline <= arrival.at_ms * MS) outcome.answers += finish_held_keys(reader, &keys, deadline);
        outcome.answers += read_keys(reader, &keys, reinterpret_cast<const uint8_t*>(arrival.bytes.data()),
                                     int(arrival.bytes.size()), arrival.at_ms * MS);
    }
    outcome.answers += finish_held_keys(reader, &keys, end_ms * MS);
    KeyEntry entry;
    while (take_entry(keys, &entry)) outcome.keys += shown(entry);
    return outcome;
}

TEST(KeyReader, SplitSequencesAreOneKeyWithinTheWaitAndEscapeAfterIt) {
    struct {
        const char* what;
        std::vector<Arrival> arrivals;
        std::string keys;
    } cases[] = {
        {"an arrow whole", {{0, "\x1b[A"}}, "#48"},
        // ESC, then the rest 10 ms later, as over a slow link: still the arrow.
        {"an arrow split after its ESC", {{0, "\x1b"}, {10, "[A"}}, "#48"},
        {"an SS3 arrow split after its ESC", {{0, "\x1b"}, {10, "OA"}}, "#48"},
        {"an arrow split after its '['", {{0, "\x1b["}, {20, "A"}}, "#48"},
        {"a function key in three pieces", {{0, "\x1b["}, {5, "1"}, {10, "5~"}}, "#3F"},
        // The rest too late: the Escape key, and nothing after it is a key.
        {"a lone Escape", {{0, "\x1b"}}, "<Esc>"},
        {"ESC, then '[A' after the wait", {{0, "\x1b"}, {40, "[A"}}, "<Esc>"},
        {"keys, then Escape, then keys", {{0, "ab"}, {100, "\x1b"}, {200, "cd"}}, "ab<Esc>"},
        {"Escape and a key in one read", {{0, "\x1bx"}}, "<Esc>"},
        {"UTF-8 split", {{0, "\xc3"}, {5, "\xa9"}}, "\x82"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_all(c.arrivals).keys, c.keys) << c.what;
}

TEST(KeyReader, AnswersAreNeverKeysHoweverTheyAreSplit) {
    const std::string answer = "\x1b[21;1R";
    for (size_t cut = 0; cut <= answer.size(); ++cut) {
        Outcome outcome = read_all({{0, "a" + answer.substr(0, cut)}, {5, answer.substr(cut) + "b"}});
        EXPECT_EQ(outcome.keys, "ab") << "cut after " << cut;
        EXPECT_EQ(outcome.answers, 1) << "cut after " << cut;
    }
    // xterm's F3 with Ctrl has the shape of an answer at row 1: an answer.
    EXPECT_EQ(read_all({{0, "\x1b[1;5R"}}).answers, 1);
    // An answer right behind an Escape: the Escape is the key, the answer
    // no key, and still counted.
    Outcome behind = read_all({{0, "\x1b\x1b[21;1R"}});
    EXPECT_EQ(behind.keys, "<Esc>");
    EXPECT_EQ(behind.answers, 1);
    Outcome apart = read_all({{0, "\x1b"}, {10, "\x1b[21;1R"}});
    EXPECT_EQ(apart.keys, "<Esc>");
    EXPECT_EQ(apart.answers, 1);
}

TEST(KeyReader, WithNoBufferKeysAreDroppedAndAnswersCounted) {
    KeyReader reader;
    const std::string bytes = "xy\x1b[3;4Rz\x1b[22;80R";
    EXPECT_EQ(read_keys(reader, nullptr, reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), 0), 2);
    EXPECT_EQ(held_keys_deadline(reader), -1);
}

TEST(KeyReader, AHeldSequenceSaysWhenItIsDue) {
    KeyReader reader;
    KeyBuffer keys;
    const uint8_t escape = KEY_ESCAPE;
    read_keys(reader, &keys, &escape, 1, 7 * MS);
    EXPECT_EQ(held_keys_deadline(reader), 7 * MS + SEQUENCE_WAIT_NS);
    finish_held_keys(reader, &keys, 7 * MS + SEQUENCE_WAIT_NS - 1);
    EXPECT_EQ(keys.count, 0) << "not before its deadline";
    finish_held_keys(reader, &keys, 7 * MS + SEQUENCE_WAIT_NS);
    EXPECT_EQ(keys.count, 1);
    EXPECT_EQ(held_keys_deadline(reader), -1);
}

// Reads `bytes` as the terminal program does, in pieces no longer than the
// reader says belong together, stopping where an Escape is buffered; returns what
// was left unread.
std::string left_unread(KeyReader& reader, const std::string& bytes) {
    KeyBuffer keys;
    size_t at = 0;
    while (at < bytes.size() && !keys.holds_escape) {
        size_t piece = size_t(bytes_sure_to_belong(reader));
        if (piece > bytes.size() - at) piece = bytes.size() - at;
        read_keys(reader, &keys, reinterpret_cast<const uint8_t*>(bytes.data() + at), int(piece), 0);
        at += piece;
    }
    finish_held_keys(reader, &keys, SEQUENCE_WAIT_NS);
    return bytes.substr(at);
}

TEST(KeyReader, ReadsNothingPastAnEscapeHoweverSequencesEnd) {
    struct Case {
        const char* held;
        int sure;
    };
    const Case cases[] = {
        {"", 1},        {"\x1b", 1},     {"\x1b[", 1},   {"\x1b[2", 1},  {"\x1b[21;", 2},
        {"\x1b[1;", 2}, {"\x1b[21;1", 1}, {"\x1bO", 1},  {"\x1b[?1;", 1}, {"\x1b[;", 1},
    };
    for (const Case& c : cases) {
        KeyReader reader;
        read_keys(reader, nullptr, reinterpret_cast<const uint8_t*>(c.held), int(std::string(c.held).size()), 0);
        EXPECT_EQ(bytes_sure_to_belong(reader), c.sure) << "held " << std::string(c.held).substr(1);
    }
    // Sequences, then Escape and a command typed for the shell: the Escape
    // ends the reading, and of what follows only the byte that shows the
    // Escape was alone is read.
    const char* const before[] = {"\x1b[21;1R", "\x1b[A", "\x1b[1;5A", "\x1b[1;5R", "\x1b[3~", "\x1bOA", "x"};
    for (const char* sequence : before) {
        KeyReader reader;
        EXPECT_EQ(left_unread(reader, std::string(sequence) + "\x1b" "ls\r"), "s\r") << std::string(sequence).substr(1);
    }
}

TEST(KeyReader, AnAnswerOnItsWayKeepsALoneEscapeWaitingForItsRest) {
    {
        // A hold that ends sooner ends the wait sooner; none keeps 25 ms.
        KeyReader reader;
        const uint8_t escape = KEY_ESCAPE;
        read_keys(reader, nullptr, &escape, 1, 0);
        EXPECT_EQ(held_keys_deadline(reader), SEQUENCE_WAIT_NS);
        reader.hold_until_ns = 100 * MS;
        EXPECT_EQ(held_keys_deadline(reader), 100 * MS);
    }
    // The question's answer is due until 500 ms: its ESC, cut from its rest
    // by a busy line, is not an Escape at 25 ms; with the rest at 200 ms
    // it is an answer. A lone ESC meanwhile is the Escape at 250 ms, the
    // longest a held sequence waits for an answer's rest.
    for (bool rest_comes : {true, false}) {
        KeyReader reader;
        KeyBuffer keys;
        reader.hold_until_ns = 500 * MS;
        const uint8_t escape = KEY_ESCAPE;
        read_keys(reader, &keys, &escape, 1, 0);
        EXPECT_EQ(held_keys_deadline(reader), ANSWER_REST_WAIT_NS);
        EXPECT_EQ(finish_held_keys(reader, &keys, SEQUENCE_WAIT_NS), 0);
        EXPECT_EQ(keys.count, 0) << "no Escape while the answer is due";
        int answers = 0;
        if (rest_comes) {
            const std::string rest = "[21;1R";
            answers = read_keys(reader, &keys, reinterpret_cast<const uint8_t*>(rest.data()), int(rest.size()), 200 * MS);
        }
        EXPECT_EQ(finish_held_keys(reader, &keys, ANSWER_REST_WAIT_NS - 1), 0);
        if (!rest_comes) {
            EXPECT_EQ(keys.count, 0) << "not before the longest wait";
        }
        answers += finish_held_keys(reader, &keys, ANSWER_REST_WAIT_NS);
        KeyEntry entry;
        EXPECT_EQ(answers, rest_comes ? 1 : 0);
        EXPECT_EQ(take_entry(keys, &entry), !rest_comes);
        if (!rest_comes) {
            EXPECT_EQ(entry.character, KEY_ESCAPE);
        }
    }
}

}  // namespace
