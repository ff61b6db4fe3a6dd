// FAILTEST: the console with a sequence that fails at once, for the
// failure report, which locates the call in failing_sequence.
#include "../../console/run.h"
#include "../../console/screen.h"

__attribute__((noinline)) void failing_sequence() {
    clear_screen();
    locate(0, 1);
    asm volatile("");  // keeps the call from becoming a tail jump
}

extern "C" [[noreturn]] void dos_entry() { start_run(failing_sequence); }
