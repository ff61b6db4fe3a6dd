// TWADMQ: the advertisement without its closing, so that the last marquee
// frame stays on the screen.
#include "../../advert/advert.h"
#include "../../console/run.h"

namespace {

void marquee_only() {
    draw_title_screen();
    run_marquee();
}

}  // namespace

extern "C" [[noreturn]] void dos_entry() { start_run(marquee_only); }
