/*
 * Runs each stage to completion; Escape in the marquee starts the closing.
 */
#include "../console/run.h"
#include "advert.h"

void run_advert() {
    draw_title_screen();
    run_marquee();
    run_closing();
    end_run();
}
