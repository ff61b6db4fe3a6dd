#include "key_buffer.h"

void put_entry(KeyBuffer& buffer, KeyEntry entry) {
    // Nothing is buffered after an Escape: the marquee ends at it, and what
    // follows is no key of the run's.
    if (buffer.holds_escape) return;
    bool escape = entry.character == KEY_ESCAPE;
    if (buffer.count == KEY_BUFFER_ENTRIES) {
        if (!buffer.drops_told) buffer.dropped = buffer.drops_told = true;
        if (!escape) return;
        --buffer.count;  // the newest entry makes way
    }
    buffer.entries[(buffer.first + buffer.count) % KEY_BUFFER_ENTRIES] = entry;
    ++buffer.count;
    if (escape) buffer.holds_escape = true;
}

bool take_entry(KeyBuffer& buffer, KeyEntry* entry) {
    if (buffer.count == 0) return false;
    *entry = buffer.entries[buffer.first];
    buffer.first = (buffer.first + 1) % KEY_BUFFER_ENTRIES;
    --buffer.count;
    if (buffer.count == 0) buffer.drops_told = false;  // drained: a new run of drops is told again
    if (entry->character == KEY_ESCAPE) buffer.holds_escape = false;
    return true;
}
