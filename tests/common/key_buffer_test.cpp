// The terminal's keyboard buffer, fed arrival by arrival.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../platform/vt/key_reader.h"

namespace {

struct Arrival {
    std::string bytes;
    bool more_follows_at_once = false;  // the rest of a sequence comes within the wait
};

// Feeds the arrivals to the key reader as a backend does: each one as it
// comes, the next 5 ms later when it follows at once and otherwise 100 ms
// later, past the wait for a sequence's rest; nothing is read once an
// Escape is in the buffer.
std::vector<KeyEntry> entries_after(const std::vector<Arrival>& arrivals, size_t* unread = nullptr) {
    constexpr int64_t MS = 1000000;
    KeyBuffer buffer;
    KeyReader reader;
    size_t left = 0;
    int64_t now = 0;
    for (const Arrival& arrival : arrivals) {
        finish_held_keys(reader, &buffer, now);
        if (buffer.holds_escape) {
            left += arrival.bytes.size();
            continue;
        }
        read_keys(reader, &buffer, reinterpret_cast<const uint8_t*>(arrival.bytes.data()), int(arrival.bytes.size()),
                  now);
        now += (arrival.more_follows_at_once ? 5 : 100) * MS;
    }
    finish_held_keys(reader, &buffer, now);
    if (unread != nullptr) *unread = left;
    std::vector<KeyEntry> entries;
    KeyEntry entry;
    while (take_entry(buffer, &entry)) entries.push_back(entry);
    return entries;
}

// Keys typed one at a time, each apart from the next.
void type_apart(KeyBuffer& buffer, const std::string& keys) {
    for (char key : keys) {
        KeyReader reader;
        read_keys(reader, &buffer, reinterpret_cast<const uint8_t*>(&key), 1, 0);
        finish_held_keys(reader, &buffer, SEQUENCE_WAIT_NS);
    }
}

std::string shown(const std::vector<KeyEntry>& entries) {
    std::string text;
    for (const KeyEntry& e : entries) text += "(" + std::to_string(e.character) + "," + std::to_string(e.scan) + ")";
    return text;
}

TEST(KeyBuffer, ArrivalsBecomeEntries) {
    const KeyEntry ESC{27, 0x01}, X{'x', 0}, ALT_UP{0, 0x98}, UP{0, 0x48}, ALT_F1{0, 0x68};
    struct {
        const char* name;
        std::vector<Arrival> arrivals;
        std::vector<KeyEntry> entries;
    } cases[] = {
        {"Escape, then x apart", {{"\x1b"}, {"x"}}, {ESC}},
        {"x, then Escape apart", {{"x"}, {"\x1b"}}, {X, ESC}},
        // As tmux and GNU screen send a held Escape with the next key.
        {"Escape and x in one arrival", {{"\x1bx"}}, {ESC}},
        {"a sequence split across reads", {{"\x1b[", true}, {"A"}}, {UP}},
        {"a lone Escape split from what follows", {{"\x1b", true}, {"x"}}, {ESC}},
        {"x, then Escape and x in one arrival", {{"x\x1bx"}}, {X, ESC}},
        {"rxvt's Alt+Up", {{"\x1b\x1b[A"}}, {ALT_UP}},
        {"rxvt's Alt+Up in SS3 form", {{"\x1b\x1bOA"}}, {ALT_UP}},
        {"rxvt's Alt+F1", {{"\x1b\x1b[11~"}}, {ALT_F1}},
    };
    for (const auto& c : cases) {
        std::vector<KeyEntry> entries = entries_after(c.arrivals);
        EXPECT_EQ(shown(entries), shown(c.entries)) << c.name;
    }
}

TEST(KeyBuffer, AFullBufferDropsWhatArrives) {
    std::vector<KeyEntry> entries = entries_after({{"abcdefghijklmnopqrst"}});
    ASSERT_EQ(entries.size(), 15u);
    EXPECT_EQ(entries.front().character, 'a');
    EXPECT_EQ(entries.back().character, 'o');
}

// An Escape that comes while the buffer is full takes the newest entry's
// place, so that it is taken after at most 15 checks; every dropped key is
// noted, for the bell.
TEST(KeyBuffer, AnEscapeIntoAFullBufferIsNeverDropped) {
    struct { size_t before; size_t taken_before_escape; bool dropped; } cases[] = {
        {0, 0, false}, {14, 14, false}, {15, 14, true}, {30, 14, true}, {1000, 14, true}};
    for (const auto& c : cases) {
        KeyBuffer buffer;
        std::string keys = std::string(c.before, 'k') + "\x1b";
        type_apart(buffer, keys);  // one arrival a key, as typed
        EXPECT_EQ(buffer.dropped, c.dropped) << c.before;
        EXPECT_TRUE(buffer.holds_escape) << c.before;
        KeyEntry entry;
        size_t taken = 0;
        while (take_entry(buffer, &entry) && entry.character != 27) ++taken;
        EXPECT_EQ(entry.character, 27) << c.before;
        EXPECT_EQ(taken, c.taken_before_escape) << c.before;
    }
}

// The bell is told once when keys start being dropped, and again only once
// every key in the buffer was taken: a held key does not ring every frame.
TEST(KeyBuffer, DropsAreToldOnceUntilTheBufferDrains) {
    KeyBuffer buffer;
    KeyEntry entry;
    auto type = [&](int keys) { type_apart(buffer, std::string(size_t(keys), 'k')); };
    auto told = [&] {
        bool dropped = buffer.dropped;
        buffer.dropped = false;  // as the bell's reader clears it
        return dropped;
    };
    type(20);
    EXPECT_TRUE(told()) << "the first drops";
    for (int frame = 0; frame < 10; ++frame) {
        take_entry(buffer, &entry);  // a check a frame
        type(3);                     // while the key repeats
        EXPECT_FALSE(told()) << "frame " << frame;
    }
    while (take_entry(buffer, &entry)) {
    }
    type(15);
    EXPECT_FALSE(told()) << "fifteen fit again";
    type(1);
    EXPECT_TRUE(told()) << "drops after the buffer drained are told again";
}

TEST(KeyBuffer, AFloodHoldsFifteenEntriesWhateverItsSize) {
    KeyBuffer buffer;
    std::string flood(100000, 'f');
    KeyReader reader;
    read_keys(reader, &buffer, reinterpret_cast<const uint8_t*>(flood.data()), int(flood.size()), 0);
    EXPECT_EQ(reader.held_length, 0) << "read and dropped, as the BIOS drops it";
    EXPECT_EQ(buffer.count, 15) << "the PC's fifteen";
    // Taking one entry makes room for the next key, an Escape among them.
    KeyEntry entry;
    ASSERT_TRUE(take_entry(buffer, &entry));
    type_apart(buffer, "\x1b");
    int before_escape = 0;
    while (take_entry(buffer, &entry) && entry.character != 27) ++before_escape;
    EXPECT_EQ(entry.character, 27);
    EXPECT_EQ(before_escape, 14);
}

// The buffer's own rule: nothing is put in after an Escape until it is
// taken, and nothing so refused counts as a drop.
TEST(KeyBuffer, NothingIsBufferedAfterAnEscape) {
    KeyBuffer buffer;
    put_entry(buffer, KeyEntry{'a', 0});
    put_entry(buffer, ESCAPE_ENTRY);
    for (int i = 0; i < 20; ++i) put_entry(buffer, KeyEntry{'b', 0});
    put_entry(buffer, ESCAPE_ENTRY);
    EXPECT_EQ(buffer.count, 2);
    EXPECT_FALSE(buffer.dropped);
    KeyEntry entry;
    ASSERT_TRUE(take_entry(buffer, &entry));
    ASSERT_TRUE(take_entry(buffer, &entry));
    EXPECT_EQ(entry.character, KEY_ESCAPE);
    put_entry(buffer, KeyEntry{'c', 0});
    EXPECT_EQ(buffer.count, 1) << "taken, the Escape lets keys in again";
}

TEST(KeyBuffer, NothingIsReadAfterAnEscape) {
    size_t unread = 0;
    std::vector<KeyEntry> entries = entries_after({{"a"}, {"\x1b"}, {"ls\r"}}, &unread);
    EXPECT_EQ(shown(entries), shown({{'a', 0}, {27, 0x01}}));
    EXPECT_EQ(unread, 3u) << "\"ls\\r\" stays in the terminal";
}

}  // namespace
