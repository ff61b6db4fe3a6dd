// FAILTEST: the console with a sequence that fails at once, for the
// failure report.
#include "../../console/run.h"
#include "../../console/screen.h"

void run_advert() {
    clear_screen();
    locate(0, 1);
    end_run();
}
