// Pieces of the string storage, for ByteString only.
#pragma once
#include <stdint.h>

uint8_t* take_string_space(int32_t length);  // nullptr when exhausted
void give_back_string_space(uint8_t* bytes);
