// The keyboard buffer, fed key by key.
#include <gtest/gtest.h>

#include <string>

#include "../../platform/vt/key_reader.h"

namespace {

// Keys typed one at a time, each apart from the next.
void type_apart(KeyBuffer& buffer, const std::string& keys) {
    for (char key : keys) {
        KeyReader reader;
        read_keys(reader, &buffer, reinterpret_cast<const uint8_t*>(&key), 1, 0);
        finish_held_keys(reader, &buffer, SEQUENCE_WAIT_NS);
    }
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

}  // namespace
