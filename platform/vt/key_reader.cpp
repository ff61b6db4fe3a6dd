/*
 * Feeds arriving bytes through decode_key and puts the keys it finds into the keyboard buffer.
 * With nothing held, read_keys decodes the caller's bytes in place and copies an unfinished tail
 * into reader.held; later bytes join that tail one by one. A caller sleeps no longer than
 * wait_for_held_keys allows, then finish_held_keys decodes the tail as it stands.
 */
#include "key_reader.h"

namespace {

// Decodes what it can; returns how many bytes it used.
int decode(KeyBuffer* keys, const uint8_t* bytes, int length, bool complete, int* reports) {
    int used = 0;
    while (used < length) {
        Decoded decoded = decode_key(bytes + used, length - used, complete);
        // Zero comes only while complete is false; with it set, the loop runs to length.
        if (decoded.consumed == 0) break;
        used += decoded.consumed;
        if (decoded.report) ++*reports;
        if (decoded.has_key && keys != nullptr) put_entry(*keys, decoded.key);
    }
    return used;
}

void drop_front(KeyReader& reader, int count) {
    for (int i = count; i < reader.held_length; ++i) reader.held[i - count] = reader.held[i];
    reader.held_length -= count;
}

constexpr int HELD_ROOM = int(sizeof(KeyReader::held));

}  // namespace

int read_keys(KeyReader& reader, KeyBuffer* keys, const uint8_t* bytes, int length, int64_t now_ns) {
    int reports = 0;
    while (length > 0) {
        if (reader.held_length == 0) {
            int used = decode(keys, bytes, length, false, &reports);
            bytes += used;
            length -= used;
            if (length == 0) break;
            // What is left is the start of one sequence, shorter than a
            // sequence can be: held for its rest.
            if (length >= HELD_ROOM) {
                decode(keys, bytes, length, true, &reports);
                break;
            }
            for (int i = 0; i < length; ++i) reader.held[i] = bytes[i];
            reader.held_length = length;
            // Bytes added later leave this time alone, so a slow trickle cannot push the deadline
            // back.
            reader.held_since_ns = now_ns;
            break;
        }
        // A byte at a time onto what is held, until the sequence is whole.
        reader.held[reader.held_length++] = *bytes++;
        --length;
        // At 64 bytes the decode is told nothing follows, so it empties held and the next byte has
        // room.
        bool full = reader.held_length == HELD_ROOM;
        drop_front(reader, decode(keys, reader.held, reader.held_length, full, &reports));
    }
    return reports;
}

int bytes_sure_to_belong(const KeyReader& reader) {
    if (reader.held_length < 4 || reader.held[0] != 0x1b || reader.held[1] != '[') return 1;
    // ESC [ 1 2 ; gives 2, but ESC [ 1 ; 5 gives 1, as its first ';' is already past.
    for (int i = 2; i < reader.held_length - 1; ++i) {
        if (reader.held[i] < '0' || reader.held[i] > '9') return 1;
    }
    return reader.held[reader.held_length - 1] == ';' ? 2 : 1;
}

int64_t held_keys_deadline(const KeyReader& reader) {
    if (reader.held_length == 0) return -1;
    int64_t deadline = reader.held_since_ns + SEQUENCE_WAIT_NS;
    int64_t longest = reader.held_since_ns + ANSWER_REST_WAIT_NS;
    // Held since 1000 ms, a hold_until_ns of 1100 ms gives 1100, one of 5000 gives 1250, and 0
    // leaves the plain 1025.
    int64_t held = reader.hold_until_ns < longest ? reader.hold_until_ns : longest;
    return held > deadline ? held : deadline;
}

int64_t wait_for_held_keys(const KeyReader& reader, int64_t now_ns, int64_t wait_ns, bool* for_held) {
    int64_t held = held_keys_deadline(reader);
    *for_held = held >= 0 && held - now_ns < wait_ns;
    if (!*for_held) return wait_ns;
    return held > now_ns ? held - now_ns : 0;
}

int finish_held_keys(KeyReader& reader, KeyBuffer* keys, int64_t now_ns) {
    int reports = 0;
    if (reader.held_length == 0 || now_ns < held_keys_deadline(reader)) return 0;
    decode(keys, reader.held, reader.held_length, true, &reports);
    reader.held_length = 0;
    return reports;
}
