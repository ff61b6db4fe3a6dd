#include "../../console/run.h"

int main() { start_run(); }
