// The terminal's bytes into the PC keyboard buffer, a key at a time as they
// decode. Pure: bytes in, entries out.
#pragma once
#include <cstdint>

#include "../common/key_buffer.h"

// Decodes the bytes of one arrival into the buffer and returns how many it
// used. With complete clear the arrival may go on (a key's bytes split
// across reads), so it stops before a sequence that is not whole yet. It
// stops after an Escape entry, which only a lone Escape byte gives. The
// terminal's answers to the position question are no keys: each adds one
// to *reports, where reports is given.
int buffer_arrival(KeyBuffer& buffer, const uint8_t* bytes, int length, bool complete, int* reports = nullptr);

// The same bytes where no keys are wanted: every key dropped, the answers
// counted all the same.
int drop_arrival(const uint8_t* bytes, int length, bool complete, int* reports);
