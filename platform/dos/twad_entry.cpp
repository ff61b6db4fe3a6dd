/*
 * Hands the advertisement to start_run as the DOS program's entry, never returning.
 */
#include "../../advert/advert.h"
#include "../../console/run.h"

extern "C" [[noreturn]] void dos_entry() { start_run(run_advert); }
