// How the terminal's keys are read: what the terminal says it has waiting
// is read, and no more is asked for, so that the idle's wait sees what
// comes next; a few bytes waiting are keys typed, read no further than the
// key reader can be sure of, so that nothing is read past the Escape that
// ends the marquee (what follows it stays in the terminal for the shell);
// more are a paste or a flood, read a bounded piece at a time and dropped
// where the buffer is full, so that it holds nothing up. Pure: the
// terminal itself is the source's.
#pragma once
#include <stdint.h>

#include "../vt/key_reader.h"

// Up to this many bytes waiting are keys typed; more are a paste or a
// flood, read in one piece, bytes after an Escape in it included.
constexpr int TYPED_BYTES = 8;
// Reads at most this many pieces a call: a flood is read on at the next.
constexpr int ARRIVAL_READS = 16;

// The source gives:
//   int waiting(bool ready): how many bytes wait (0: none); ready: the
//       idle's wait has just said something came, so it need not ask;
//   int read(uint8_t* bytes, int room): reads up to room of them, returns
//       how many it read (0: nothing there after all);
//   int64_t now(): the clock;
//   void answers(int64_t now, int count): answers to the position question
//       read at now.
// `wanted`: keys are being read at all. A held start of a sequence is
// taken as it is once its wait is over, whether or not anything came.
template <class Source>
void read_arrivals(KeyReader& reader, KeyBuffer& keys, bool wanted, bool ready, Source& source) {
    int waiting = wanted && !keys.holds_escape ? source.waiting(ready) : 0;
    for (int reads = 0; reads < ARRIVAL_READS && waiting > 0 && !keys.holds_escape; ++reads) {
        uint8_t bytes[256];
        int room = waiting <= TYPED_BYTES ? bytes_sure_to_belong(reader) : int(sizeof bytes);
        int read = source.read(bytes, waiting < room ? waiting : room);
        if (read <= 0) break;
        int64_t now = source.now();
        source.answers(now, read_keys(reader, &keys, bytes, read, now));
        waiting = read < waiting ? waiting - read : 0;
    }
    if (reader.held_length == 0) return;  // no clock to read
    int64_t now = source.now();
    source.answers(now, finish_held_keys(reader, &keys, now));
}
