// The keyboard buffer every host backend fills as keys arrive, as the PC's
// BIOS fills its own: 15 entries, and a key that arrives while it is full
// is dropped, as the BIOS drops it with a beep. An Escape is never
// dropped: it takes the place of the newest entry, so that it is taken
// after at most 15 checks. Pure: entries in, entries out.
#pragma once
#include <stdint.h>

#include "../../console/platform.h"

constexpr int KEY_BUFFER_ENTRIES = 15;

struct KeyBuffer {
    KeyEntry entries[KEY_BUFFER_ENTRIES] = {};
    int first = 0, count = 0;
    // An Escape entry is in the buffer: what comes after it is left unread.
    bool holds_escape = false;
    // A key was dropped since the flag was last cleared, the first of a
    // run of drops: the bell rings once when keys start being dropped, and
    // again only after every key in the buffer was taken.
    bool dropped = false;
    bool drops_told = false;  // this run of drops has set `dropped`
};

// One entry in, as a key arrives: dropped when the buffer is full (noted
// when it starts a run of drops), unless it is an Escape, which takes the
// newest entry's place; dropped too, unnoted, while an Escape is held.
void put_entry(KeyBuffer& buffer, KeyEntry entry);

// The oldest entry, taken out; false when the buffer is empty.
bool take_entry(KeyBuffer& buffer, KeyEntry* entry);
