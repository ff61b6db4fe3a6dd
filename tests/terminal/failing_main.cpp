// twad with a sequence that fails after the title screen, for the tests of
// the failure report on a real terminal.
#include "../../advert/advert.h"
#include "../../console/run.h"
#include "../../console/screen.h"

__attribute__((noinline)) void provoke_failure() {
    locate(0, 1);
    asm volatile("");  // keeps the call from becoming a tail jump
}

void failing_sequence() {
    draw_title_screen();
    provoke_failure();
}

int main() { start_run(failing_sequence); }
