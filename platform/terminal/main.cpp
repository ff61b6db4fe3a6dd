/*
 * Starts the advertisement only when the command line leaves no exit status.
 */
#include "../../advert/advert.h"
#include "../../console/run.h"
#include "options.h"

int main(int argc, char** argv) {
    int status = take_command_line(argc, argv, TWAD_VERSION);
    if (status >= 0) return status;
    start_run(run_advert);
}
