// Turns the bytes a terminal sends into PC keyboard entries: characters as
// themselves, the named keys of the xterm, VT220, Linux console and rxvt
// families as the PC's scan codes, UTF-8 as code page 437. An Escape byte
// that starts no such sequence is the Escape key, and what follows it a key
// of its own; the terminal's answer to the position question is no key.
// Pure: bytes in, one entry (or nothing) out.
#pragma once
#include <stdint.h>

#include "../../console/platform.h"

struct Decoded {
    int consumed;  // 0: the bytes may begin a longer sequence; ask again
    bool has_key;  // false: the consumed bytes are discarded
    KeyEntry key;
    // The terminal's answer to the position question (ESC [ row ; column
    // R), never a key: the consumed bytes are that answer.
    bool report = false;
};

// Sequences longer than this are malformed.
constexpr int MAX_SEQUENCE_BYTES = 32;

// Decodes the first key of bytes[0..length). With complete set no more bytes
// will follow, so the result always consumes at least one byte.
Decoded decode_key(const uint8_t* bytes, int length, bool complete);
