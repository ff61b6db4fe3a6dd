// Keys as they arrive on a connection: the bytes decoded into the keyboard
// buffer, a key's sequence that a read cut short held until its rest comes
// or the wait for it is over, and the terminal's answers to the position
// question counted apart from the keys. Given the time, it says when it
// wants to be asked again. Pure: bytes and times in, entries out.
#pragma once
#include <stdint.h>

#include "../common/key_buffer.h"
#include "key_decoder.h"

// How long the start of a key's sequence waits for its rest. Terminals
// send a key's sequence in one write, so its bytes come together even over
// a network; 25 ms covers one split across two packets, and keys typed
// apart stay apart.
constexpr int64_t SEQUENCE_WAIT_NS = 25000000;
// While an answer to the position question is on its way, what is held
// may be its start, cut from its rest by a busy line or relay: it waits up
// to this long, as boards wait for a sequence's rest.
constexpr int64_t ANSWER_REST_WAIT_NS = 250000000;

struct KeyReader {
    uint8_t held[2 * MAX_SEQUENCE_BYTES] = {};
    int held_length = 0;
    int64_t held_since_ns = 0;
    // An answer to the position question may come until then (0: none is
    // on its way; answer_due_until in reply_pacing.h): what is held waits
    // for its rest up to ANSWER_REST_WAIT_NS, since a lone ESC may be the
    // answer's start. An Escape typed meanwhile comes a little later.
    int64_t hold_until_ns = 0;
};

// The bytes that arrived at now_ns, into keys (null: every key dropped);
// returns how many answers to the position question were among them.
int read_keys(KeyReader& reader, KeyBuffer* keys, const uint8_t* bytes, int length, int64_t now_ns);
// How many bytes a reader that must leave all that follows a lone Escape
// unread can take next in one piece: 1, but 2 once a CSI has come to its
// first ';' (a key's modifier or an answer's column, and the final byte,
// are still to come).
int bytes_sure_to_belong(const KeyReader& reader);
// When the held start of a sequence is to be taken as it is; -1 when
// nothing is held.
int64_t held_keys_deadline(const KeyReader& reader);
// An idle's wait of wait_ns from now_ns, cut to the held start of a
// sequence's deadline where that comes first; *for_held says whether it was.
int64_t wait_for_held_keys(const KeyReader& reader, int64_t now_ns, int64_t wait_ns, bool* for_held);
// Takes what is held as it is once its deadline has come; returns the
// answers among it, as read_keys does.
int finish_held_keys(KeyReader& reader, KeyBuffer* keys, int64_t now_ns);
