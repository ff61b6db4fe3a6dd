// The keyboard as the sequence sees it: "" when no key is waiting, one
// byte for a key with a character, 0 and the scan code for one without.
#pragma once
#include <stdint.h>

#include "byte_string.h"
#include "platform.h"  // KEY_ESCAPE

ByteString poll_key();
// The key entries that come out of poll_key as two bytes.
bool is_reported_scan_code(uint8_t scan);
