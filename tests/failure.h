// Running a piece of the console until it fails, on the simulated machine.
#pragma once
#include <functional>
#include <string>

#include "../console/input.h"
#include "../console/run.h"
#include "../platform/sim/sim_platform.h"

// The report a body writes before the program ends (standard output
// redirected, so there is no key wait); empty when the body returns.
inline std::string failure_report_of(const std::function<void()>& body) {
    stdout_redirected = true;
    stdin_redirected = false;
    prepare_string_space();
    int status = sim::call(body);
    stdout_redirected = false;
    return status < 0 ? std::string() : sim::machine.report;
}

inline std::string report_line(const char* text) {
    return std::string("\r\n") + text + " in module TWAD     at address 0001:2345\r\n";
}
