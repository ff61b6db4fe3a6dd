// The drop-file parser on any text, as a board (or whoever can write the
// file) may leave it: it never fails without a reason, and what it accepts
// is within what the door can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../../platform/door/drop_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    DoorSettings settings;
    std::string why;
    if (!parse_drop_file(text, &settings, &why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (settings.rows < 1 || settings.rows > 25) std::abort();
    if (settings.minutes_left < -1 || settings.minutes_left > MOST_MINUTES) std::abort();
    if (settings.handle < -1 || settings.bits_per_second < 0) std::abort();
    return 0;
}
