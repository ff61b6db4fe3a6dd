// The terminal's keyboard buffer, fed arrival by arrival.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/vt/key_arrival.h"

namespace {

struct Arrival {
    std::string bytes;
    bool more_follows_at_once = false;  // the rest of a sequence came within the wait
};

// Feeds the arrivals as the backend does: each one decoded as it comes;
// bytes left at its end wait for the next arrival when it follows at once.
std::vector<KeyEntry> entries_after(const std::vector<Arrival>& arrivals, size_t* unread = nullptr) {
    KeyBuffer buffer;
    std::string pending;
    size_t left = 0;
    for (const Arrival& arrival : arrivals) {
        if (buffer.holds_escape) {
            left += arrival.bytes.size();
            continue;
        }
        pending += arrival.bytes;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pending.data());
        int used = buffer_arrival(buffer, bytes, int(pending.size()), !arrival.more_follows_at_once);
        pending.erase(0, size_t(used));
    }
    if (unread != nullptr) *unread = left;
    std::vector<KeyEntry> entries;
    KeyEntry entry;
    while (take_entry(buffer, &entry)) entries.push_back(entry);
    return entries;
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
        // One arrival a key, as typed.
        for (char key : keys) buffer_arrival(buffer, reinterpret_cast<const uint8_t*>(&key), 1, true);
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
    const uint8_t key = 'k';
    auto type = [&](int keys) {
        for (int i = 0; i < keys; ++i) buffer_arrival(buffer, &key, 1, true);
    };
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
    int used = buffer_arrival(buffer, reinterpret_cast<const uint8_t*>(flood.data()), int(flood.size()), true);
    EXPECT_EQ(used, int(flood.size())) << "read and dropped, as the BIOS drops it";
    EXPECT_EQ(buffer.count, KEY_BUFFER_ENTRIES);
    // Taking one entry makes room for the next key, an Escape among them.
    KeyEntry entry;
    ASSERT_TRUE(take_entry(buffer, &entry));
    buffer_arrival(buffer, reinterpret_cast<const uint8_t*>("\x1b"), 1, true);
    int before_escape = 0;
    while (take_entry(buffer, &entry) && entry.character != 27) ++before_escape;
    EXPECT_EQ(entry.character, 27);
    EXPECT_EQ(before_escape, KEY_BUFFER_ENTRIES - 1);
}

TEST(KeyBuffer, NothingIsReadAfterAnEscape) {
    size_t unread = 0;
    std::vector<KeyEntry> entries = entries_after({{"a"}, {"\x1b"}, {"ls\r"}}, &unread);
    EXPECT_EQ(shown(entries), shown({{'a', 0}, {27, 0x01}}));
    EXPECT_EQ(unread, 3u) << "\"ls\\r\" stays in the terminal";
    KeyBuffer buffer;
    buffer_arrival(buffer, reinterpret_cast<const uint8_t*>("\x1b"), 1, true);
    EXPECT_EQ(buffer_arrival(buffer, reinterpret_cast<const uint8_t*>("q"), 1, true), 0);
}

}  // namespace
