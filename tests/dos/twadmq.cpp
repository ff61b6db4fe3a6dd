// TWADMQ: the advertisement without its closing, so that the last marquee
// frame stays on the screen.
#include "../../advert/advert.h"
#include "../../console/run.h"

void run_advert() {
    draw_title_screen();
    run_marquee();
    end_run();
}
