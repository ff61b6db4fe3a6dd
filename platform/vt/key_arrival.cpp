/*
 * Both entry points share one loop that advances by what decode_key consumes; a null buffer means
 * keys are dropped.
 */
#include "key_arrival.h"

#include "key_decoder.h"

namespace {

int decode_arrival(KeyBuffer* buffer, const uint8_t* bytes, int length, bool complete, int* reports) {
    int used = 0;
    // A buffer already holding an Escape uses no bytes; without a buffer, an Escape does not stop
    // the loop.
    while (used < length && (buffer == nullptr || !buffer->holds_escape)) {
        Decoded decoded = decode_key(bytes + used, length - used, complete);
        // With complete clear, 'a' ESC '[' returns 1; the caller must pass the other two bytes
        // again with what follows.
        if (decoded.consumed == 0) break;
        used += decoded.consumed;
        if (decoded.report && reports != nullptr) ++*reports;
        if (decoded.has_key && buffer != nullptr) put_entry(*buffer, decoded.key);
    }
    return used;
}

}  // namespace

int buffer_arrival(KeyBuffer& buffer, const uint8_t* bytes, int length, bool complete, int* reports) {
    return decode_arrival(&buffer, bytes, length, complete, reports);
}

int drop_arrival(const uint8_t* bytes, int length, bool complete, int* reports) {
    return decode_arrival(nullptr, bytes, length, complete, reports);
}
