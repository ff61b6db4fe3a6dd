// twad whose sequence goes wrong after the title and a frame of the
// marquee: with "fault" a null pointer is written through (the processor
// raises SIGSEGV); otherwise an exception nobody catches ends it, and the
// C++ library aborts the program.
#include <cstring>
#include <stdexcept>

#include "../../advert/advert.h"
#include "../../advert/pacing.h"
#include "../../console/run.h"

namespace {

bool fault;

void failing_sequence() {
    draw_title_screen();
    wait_frame();
    if (fault) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    throw std::runtime_error("a fault in the sequence");
}

}  // namespace

int main(int argc, char** argv) {
    fault = argc > 1 && std::strcmp(argv[1], "fault") == 0;
    start_run(failing_sequence);
}
