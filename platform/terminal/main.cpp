#include "../../advert/advert.h"
#include "../../console/run.h"

int main() { start_run(run_advert); }
