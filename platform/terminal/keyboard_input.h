// The keyboard: what the terminal sends, decoded into the keyboard buffer
// as it arrives, while the program reads keys. Reading starts at the first
// key check and stops for good once an Escape entry is in the buffer, so
// keys typed after it, and during the closing, stay in the terminal for the
// shell.
#pragma once
#include <cstdint>

#include "../../console/platform.h"

constexpr int KEYBOARD_FD = 0;

// Takes the oldest buffered entry, reading what has arrived first; the
// first call starts the reading. False when no key is waiting.
bool take_buffered_key(KeyEntry* entry);

// True while arrivals are read into the buffer: the idle watches for them.
bool keys_wanted();
// The idle's wait of wait_ns, cut to when the start of a key's sequence
// that came alone is taken as it is, unless its rest comes first;
// *for_held says whether it was.
int64_t wait_for_held_keys(int64_t wait_ns, bool* for_held);
// Reads what has arrived, without waiting (`ready`: the idle's wait has
// just said something has), and takes a held start of a sequence as it is
// once its wait is over.
void read_arrivals(bool ready);

// True once after keys were dropped from a full buffer.
bool keys_were_dropped();

// At the end: an answer to the position question still on its way is
// read, so that it does not reach the shell. What was typed before it is
// read with it.
void take_the_last_answer();

// Drops everything typed so far, then waits for one key and drops it too.
void wait_for_a_fresh_key();
