// What a DOS device information word (INT 21h AX=4400h) says of a handle.
#pragma once
#include <stdint.h>

// Anything but the console: a file (bit 7 clear), or a character device
// that is neither the console's input (bit 0) nor its output (bit 1).
inline bool is_redirected(uint16_t device_info) {
    bool character_device = (device_info & 0x80) != 0;
    bool is_console = (device_info & 0x03) != 0;
    return !character_device || !is_console;
}
