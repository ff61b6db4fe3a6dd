// What the keyboard sends, decoded into keys as the polls ask for them.
#pragma once
#include "key_decoder.h"

// The next unit of what the keyboard sent: a key, or a sequence decoded
// and discarded. Waits up to timeout_ms (-1: for ever) when nothing has
// come yet; false when nothing came.
bool next_unit(Decoded* unit, int timeout_ms);

// Drops everything typed so far, undecoded bytes included.
void discard_typed_ahead();
