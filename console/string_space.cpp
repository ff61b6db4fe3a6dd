// The program's string storage: one fixed block, handed out first-fit.
// Each piece starts with a two-byte header holding its size in bytes
// (header included, always even) and, in bit 0, whether it is in use.
// Free neighbours are merged as the search passes over them.
#include "byte_string.h"
#include "string_space.h"

namespace {

uint8_t space[STRING_SPACE_BYTES];

uint16_t header(int32_t at) { return static_cast<uint16_t>(space[at] | space[at + 1] << 8); }

void set_header(int32_t at, uint16_t value) {
    space[at] = static_cast<uint8_t>(value);
    space[at + 1] = static_cast<uint8_t>(value >> 8);
}

int32_t size_of(int32_t at) { return header(at) & ~1; }
bool in_use(int32_t at) { return (header(at) & 1) != 0; }

void merge_free_followers(int32_t at) {
    int32_t size = size_of(at);
    while (at + size < STRING_SPACE_BYTES && !in_use(at + size)) size += size_of(at + size);
    set_header(at, static_cast<uint16_t>(size));
}

}  // namespace

void prepare_string_space() { set_header(0, static_cast<uint16_t>(STRING_SPACE_BYTES)); }

uint8_t* take_string_space(int32_t length) {
    int32_t needed = (length + 2 + 1) & ~1;
    for (int32_t at = 0; at < STRING_SPACE_BYTES; at += size_of(at)) {
        if (in_use(at)) continue;
        merge_free_followers(at);
        int32_t size = size_of(at);
        if (size < needed) continue;
        if (size - needed >= 4) {
            set_header(at + needed, static_cast<uint16_t>(size - needed));
            size = needed;
        }
        set_header(at, static_cast<uint16_t>(size | 1));
        return space + at + 2;
    }
    return nullptr;
}

void give_back_string_space(uint8_t* bytes) {
    int32_t at = static_cast<int32_t>(bytes - space) - 2;
    set_header(at, static_cast<uint16_t>(size_of(at)));
}

int32_t string_space_used() {
    int32_t used = 0;
    for (int32_t at = 0; at < STRING_SPACE_BYTES; at += size_of(at))
        if (in_use(at)) used += size_of(at);
    return used;
}
