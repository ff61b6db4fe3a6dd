// The key decoder on any bytes, cut into reads of any sizes: it never
// reads past what it is given, always makes progress on complete input,
// gives the Escape key for one Escape byte alone, and always gives it for
// an Escape byte that starts no sequence (anything but '[', 'O' or another
// Escape follows it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../../platform/vt/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t piece = 1 + data[0] % 8;  // the reads' size
    std::vector<uint8_t> pending;
    size_t fed = 1;
    while (fed < size || !pending.empty()) {
        for (size_t i = 0; i < piece && fed < size; ++i) pending.push_back(data[fed++]);
        bool complete = fed == size;
        for (;;) {
            if (pending.empty()) break;
            Decoded d = decode_key(pending.data(), int(pending.size()), complete);
            if (d.consumed < 0 || d.consumed > int(pending.size())) std::abort();
            if (d.consumed == 0) {
                if (complete) std::abort();  // no progress on complete input
                break;
            }
            bool escape = d.has_key && d.key.character == 27;
            if (escape && d.consumed != 1) std::abort();
            bool starts_no_sequence =
                pending[0] == 27 && pending.size() >= 2 && pending[1] != '[' && pending[1] != 'O' && pending[1] != 27;
            if (starts_no_sequence && !escape) std::abort();
            pending.erase(pending.begin(), pending.begin() + d.consumed);
        }
    }
    return 0;
}
