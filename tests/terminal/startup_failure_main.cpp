// twad whose start-up check fails after the terminal backend has set
// itself up, for the test of the start-up failure path. Linked with
// --wrap for the platform's start.
#include <cstdint>

#include "../../advert/advert.h"
#include "../../console/run.h"

extern "C" uint16_t __real_platform_start();

extern "C" uint16_t __wrap_platform_start() {
    __real_platform_start();
    return OUT_OF_MEMORY;
}

int main() { start_run(run_advert); }
