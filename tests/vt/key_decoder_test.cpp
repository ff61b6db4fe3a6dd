#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../../platform/vt/key_decoder.h"

namespace {

struct Unit {
    bool has_key;
    int character, scan;
    bool operator==(const Unit& o) const {
        return has_key == o.has_key && (!has_key || (character == o.character && scan == o.scan));
    }
};

std::ostream& operator<<(std::ostream& out, const Unit& u) {
    return u.has_key ? out << "key(" << u.character << "," << u.scan << ")" : out << "discarded";
}

// Decodes a whole byte stream as the backend does when all of it has come.
std::vector<Unit> decode_all(const std::string& stream) {
    std::vector<Unit> units;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    int length = int(stream.size());
    while (length > 0) {
        Decoded d = decode_key(bytes, length, true);
        if (d.consumed <= 0 || d.consumed > length) {
            ADD_FAILURE() << "consumed " << d.consumed << " of " << length;
            break;
        }
        units.push_back(Unit{d.has_key, d.key.character, d.key.scan});
        bytes += d.consumed;
        length -= d.consumed;
    }
    return units;
}

Unit ch(int c, int scan = 0) { return Unit{true, c, scan}; }
Unit sc(int scan) { return Unit{true, 0, scan}; }
const Unit DROPPED{false, 0, 0};

struct Case {
    std::string bytes;
    std::vector<Unit> units;
};

TEST(KeyDecoder, SequencesGiveTheirEntries) {
    const Case cases[] = {
        {"a", {ch('a')}},
        {"\r", {ch(13, 0x1C)}},
        {"\x03", {ch(3)}},
        {"\x1a\x1c", {ch(0x1A), ch(0x1C)}},
        {std::string(1, '\0'), {sc(0x03)}},
        {"\x1b", {ch(27, 0x01)}},
        // ESC before a whole sequence is that key with Alt, as rxvt sends it.
        {"\x1b\x1b[A", {sc(0x98)}}, {"\x1b\x1bOA", {sc(0x98)}},
        {"\x1b\x1b[11~", {sc(0x68)}}, {"\x1b\x1b[[A", {sc(0x68)}},
        // ESC before anything else is Escape, then a key of its own: tmux and
        // GNU screen send a held Escape with the next key in one write.
        {"\x1bx", {ch(27, 0x01), ch('x')}}, {"\x1b\x1b", {ch(27, 0x01), ch(27, 0x01)}},
        {"\x1b\x1bx", {ch(27, 0x01), ch(27, 0x01), ch('x')}},
        {"\x1b\r", {ch(27, 0x01), ch(13, 0x1C)}}, {"\x1b\t", {ch(27, 0x01), ch(9)}},
        {"\x1b\x7f", {ch(27, 0x01), ch(0x7F)}}, {"\x1b\x08", {ch(27, 0x01), ch(8)}},
        {"\x1b!", {ch(27, 0x01), ch('!')}}, {"\x1b\x03", {ch(27, 0x01), ch(3)}},
        {"\x1b[", {ch(27, 0x01), ch('[')}}, {"\x1bO", {ch(27, 0x01), ch('O')}},
        {"\x1b\x1b[", {ch(27, 0x01), ch(27, 0x01), ch('[')}},
        {"\x1b\xc3\xa9", {ch(27, 0x01), ch(0x82)}},
        // Arrows and editing keys: CSI, SS3, VT220, rxvt.
        {"\x1b[A", {sc(0x48)}}, {"\x1bOA", {sc(0x48)}}, {"\x1b[B", {sc(0x50)}},
        {"\x1b[C", {sc(0x4D)}}, {"\x1b[D", {sc(0x4B)}}, {"\x1b[H", {sc(0x47)}},
        {"\x1b[F", {sc(0x4F)}}, {"\x1bOH", {sc(0x47)}}, {"\x1bOF", {sc(0x4F)}},
        {"\x1b[1~", {sc(0x47)}}, {"\x1b[4~", {sc(0x4F)}}, {"\x1b[7~", {sc(0x47)}},
        {"\x1b[8~", {sc(0x4F)}}, {"\x1b[2~", {sc(0x52)}}, {"\x1b[3~", {sc(0x53)}},
        {"\x1b[5~", {sc(0x49)}}, {"\x1b[6~", {sc(0x51)}},
        // Function keys: xterm, VT220, Linux console.
        {"\x1bOP", {sc(0x3B)}}, {"\x1bOS", {sc(0x3E)}}, {"\x1b[11~", {sc(0x3B)}},
        {"\x1b[15~", {sc(0x3F)}}, {"\x1b[17~", {sc(0x40)}}, {"\x1b[21~", {sc(0x44)}},
        {"\x1b[23~", {sc(0x85)}}, {"\x1b[24~", {sc(0x86)}},
        {"\x1b[[A", {sc(0x3B)}}, {"\x1b[[E", {sc(0x3F)}},
        // xterm modifiers: 2 Shift, 3 Alt, 5 Ctrl.
        {"\x1b[1;2P", {sc(0x54)}}, {"\x1b[1;5P", {sc(0x5E)}}, {"\x1b[1;3P", {sc(0x68)}},
        {"\x1b[15;2~", {sc(0x58)}}, {"\x1b[24;5~", {sc(0x8A)}}, {"\x1b[24;3~", {sc(0x8C)}},
        {"\x1b[23;2~", {sc(0x87)}}, {"\x1bO2P", {sc(0x54)}},
        {"\x1b[1;5D", {sc(0x73)}}, {"\x1b[1;5C", {sc(0x74)}}, {"\x1b[1;5H", {sc(0x77)}},
        {"\x1b[1;5F", {sc(0x75)}}, {"\x1b[5;5~", {sc(0x84)}}, {"\x1b[6;5~", {sc(0x76)}},
        {"\x1b[1;2A", {sc(0x48)}}, {"\x1b[1;5A", {sc(0x8D)}}, {"\x1b[1;3B", {sc(0xA0)}},
        // rxvt: shifted and controlled keys.
        {"\x1b[a", {sc(0x48)}}, {"\x1bOd", {sc(0x73)}}, {"\x1b[7^", {sc(0x77)}},
        {"\x1b[2$", {sc(0x52)}}, {"\x1b[11^", {sc(0x5E)}}, {"\x1b[25~", {sc(0x56)}},
        {"\x1b[34~", {sc(0x5D)}},
        {"\x1b[Z", {sc(0x0F)}},
        // Anything else is discarded whole.
        {"\x1b[200~", {DROPPED}}, {"\x1b[?1;2c", {DROPPED}}, {"\x1b[<0;10;5M", {DROPPED}},
        {"\x1b[I", {DROPPED}}, {"\x1bOp", {DROPPED}},
        {"\x1b[1;2;3A", {DROPPED}}, {"\x1b[2 q", {DROPPED}}, {"\x1b[[Z", {DROPPED}},
        {"\x1b[99~x", {DROPPED, ch('x')}},
        // A sequence cut short by the next one.
        {"\x1b[1;\x1b[A", {DROPPED, sc(0x48)}},
        {"\x1b[1\x1b", {DROPPED, ch(27, 0x01)}},
        // Cut off at the end of what came.
        {"\x1b[1;5", {DROPPED}}, {"\x1bO1", {DROPPED}},
        // UTF-8: code page 437 where the character has a code, else nothing.
        {"\xc3\xa9", {ch(0x82)}}, {"\xe2\x94\x80", {ch(0xC4)}}, {"\xc2\xb2", {ch(0xFD)}},
        {"\xce\xb1", {ch(0xE0)}}, {"\xe2\x82\xac", {DROPPED}}, {"\xf0\x9f\x98\x80", {DROPPED}},
        {"\xc3", {DROPPED}}, {"\xff", {DROPPED}}, {"\x80", {DROPPED}},
        {"\xc0\xaf", {DROPPED, DROPPED}}, {"\xed\xa0\x80", {DROPPED}}, {"\xc3x", {DROPPED, ch('x')}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (unsigned char b : c.bytes) shown += b >= 0x20 && b < 0x7F ? std::string(1, char(b)) : "\\x" + std::to_string(b);
        EXPECT_EQ(decode_all(c.bytes), c.units) << shown;
    }
}

TEST(KeyDecoder, UnfinishedSequencesAskForMore) {
    const char* prefixes[] = {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1b[1;5", "\x1bO", "\x1b[[",
                              "\xc3", "\xe2\x94", "\x1b\x1b", "\x1b\x1b["};
    for (const char* prefix : prefixes) {
        std::string bytes = prefix;
        Decoded d = decode_key(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), false);
        EXPECT_EQ(d.consumed, 0) << bytes.size();
    }
}

TEST(KeyDecoder, OverlongSequencesAreDiscardedWithoutWaiting) {
    std::string bytes = "\x1b[" + std::string(40, '1');
    Decoded d = decode_key(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), false);
    EXPECT_GT(d.consumed, 0);
    EXPECT_FALSE(d.has_key);
}

// In any stream, an Escape byte followed by a byte that starts no sequence
// (anything but '[', 'O' and another Escape) gives exactly one Escape key,
// however the stream is cut into reads.
TEST(KeyDecoder, EscapeBeforeAnythingButASequenceIsAlwaysEscape) {
    std::mt19937 random(20261222);
    const std::string alphabet = std::string("\x1b[O;~$^@0123456789ABCDPQRSZabcdHF~ -=\r\x7f") +
                                 "\xc3\xa9\xe2\x94\x80\xff";
    for (int trial = 0; trial < 20000; ++trial) {
        std::string stream;
        int length = 1 + int(random() % 24);
        for (int i = 0; i < length; ++i) {
            bool pick_any = random() % 4 == 0;
            stream += pick_any ? char(random() % 256) : alphabet[random() % alphabet.size()];
        }
        // Every Escape gets a plain printable byte after it, so that each one
        // stands alone and none starts a sequence.
        for (size_t i = 0; i < stream.size(); ++i)
            if (stream[i] == '\x1b' && (i + 1 == stream.size() || stream[i + 1] == '\x1b' ||
                                        stream[i + 1] == '[' || stream[i + 1] == 'O'))
                stream.insert(i + 1, 1, char('a' + random() % 26));
        size_t escapes = size_t(std::count(stream.begin(), stream.end(), '\x1b')), taken = 0;
        // Feed it in pieces, as reads would bring it.
        std::vector<uint8_t> pending;
        size_t fed = 0;
        while (fed < stream.size() || !pending.empty()) {
            size_t piece = 1 + random() % 5;
            for (size_t i = 0; i < piece && fed < stream.size(); ++i) pending.push_back(uint8_t(stream[fed++]));
            bool complete = fed == stream.size();
            Decoded d = decode_key(pending.data(), int(pending.size()), complete);
            while (d.consumed > 0) {
                ASSERT_LE(d.consumed, int(pending.size()));
                if (d.has_key && d.key.character == 27) ++taken;
                pending.erase(pending.begin(), pending.begin() + d.consumed);
                if (pending.empty()) break;
                d = decode_key(pending.data(), int(pending.size()), complete);
            }
            ASSERT_TRUE(!complete || pending.empty());
        }
        ASSERT_EQ(taken, escapes) << "trial " << trial;
    }
}

}  // namespace
