// VEC1B: appends interrupt 1Bh's vector (segment:offset in hexadecimal,
// and CR LF) to VEC1B.TXT, so that a test can tell it is put back.
#include "../../platform/dos/bios.h"

namespace {

char line[11];
const char NAME[] = "VEC1B.TXT";

void hex4(char* at, uint16_t value) {
    for (int i = 3; i >= 0; --i, value = uint16_t(value >> 4)) at[i] = "0123456789ABCDEF"[value & 15];
}

uint16_t address_of(const void* p) { return uint16_t(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

extern "C" [[noreturn]] void dos_entry() {
    uint16_t offset, segment;
    get_vector(0x1B, &offset, &segment);
    hex4(line, segment);
    line[4] = ':';
    hex4(line + 5, offset);
    line[9] = '\r';
    line[10] = '\n';
    Registers file = dos_call(0x3D01, 0, 0, address_of(NAME));  // open for writing, or else create
    if (file.carry) file = dos_call(0x3C00, 0, 0, address_of(NAME));
    if (file.carry) dos_exit(1);
    dos_call(0x4202, file.ax, 0, 0);  // to its end
    dos_call(0x4000, file.ax, sizeof line, address_of(line));
    dos_call(0x3E00, file.ax);
    dos_exit(0);
}
