// Running a piece of the console until it fails, on the simulated machine.
#pragma once
#include <functional>
#include <string>

#include "../console/byte_string.h"
#include "../console/keyboard.h"
#include "../console/run.h"
#include "../platform/sim/sim_platform.h"

// The report a body writes before the program ends (standard output
// redirected, so there is no key wait); empty when the body returns.
inline std::string failure_report_of(const std::function<void()>& body) {
    sim::run(body, [](sim::Machine& m) { m.stdout_redirected = true; });
    return sim::machine.report;
}

inline std::string report_line(const char* text) {
    return std::string("\r\n") + text + " in module TWAD     at address 0001:2345\r\n";
}
