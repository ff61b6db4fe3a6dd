/*
 * Calls decode_key repeatedly, advancing by what each call consumed; bytes past the returned count
 * stay undecoded, for the caller to keep.
 */
#include "key_arrival.h"

#include "key_decoder.h"

int buffer_arrival(KeyBuffer& buffer, const uint8_t* bytes, int length, bool complete) {
    int used = 0;
    while (used < length && !buffer.holds_escape) {
        Decoded decoded = decode_key(bytes + used, length - used, complete);
        if (decoded.consumed == 0) break;
        used += decoded.consumed;
        if (decoded.has_key) put_entry(buffer, decoded.key);
    }
    return used;
}
