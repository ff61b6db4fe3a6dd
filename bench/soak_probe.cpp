// twad with a probe: every fifty clock readings (a few seconds) it writes the string
// storage in use, as a decimal line, to file descriptor 3 when that is open.
#include <unistd.h>

#include <cstdio>

#include "../advert/advert.h"
#include "../console/byte_string.h"
#include "../console/platform.h"
#include "../console/run.h"

extern "C" DosTime __real_platform_time_of_day();

extern "C" DosTime __wrap_platform_time_of_day() {
    static long readings;
    if (++readings % 50 == 0) {
        char line[32];
        int length = std::snprintf(line, sizeof line, "%ld\n", long(string_space_used()));
        ssize_t ignored = write(3, line, size_t(length));
        (void)ignored;
    }
    return __real_platform_time_of_day();
}

int main() { start_run(run_advert); }
