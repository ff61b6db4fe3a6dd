// poll_key over redirected standard input: each poll gives exactly the
// next byte, and the end of the input ends the run with status 0 and no
// report.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../../console/keyboard.h"
#include "../../console/run.h"
#include "../../platform/sim/sim_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string polled;
    int status = sim::run(
        [&] {
            for (;;) {
                ByteString key = poll_key();
                ByteView bytes = key;
                if (bytes.length != 1) std::abort();
                polled += char(bytes.at(0));
            }
        },
        [&](sim::Machine& m) {
            m.stdin_redirected = true;
            m.input = input;
        });
    if (status != 0 || polled != input || !sim::machine.report.empty()) std::abort();
    if (string_space_used() != 0) std::abort();  // every key string was given back
    return 0;
}
