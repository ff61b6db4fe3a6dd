// A simulated machine for whole runs in tests: scripted keys, input and
// clock; every screen update, cursor change and report byte recorded.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "../../console/platform.h"
#include "../../console/platform.h"

namespace sim {

struct Shown {                 // one platform_show call: what became visible
    TextScreen screen;         // the model as it was shown
    uint32_t changed_rows;
    long clock_readings;       // readings taken before this update
    long clock_hundredths;     // the time of day it was shown at
};

struct Machine {
    // Set up by the test.
    uint16_t startup_failure = 0;
    bool enhanced_keyboard = false;
    bool stdin_redirected = false;   // the console's keyboard when false
    bool stdout_redirected = false;  // the console's screen when false
    std::deque<KeyEntry> keys;    // the keyboard buffer
    std::string input;            // redirected standard input
    long clock_hundredths = 0;    // time of day, in hundredths since midnight
    long hundredths_per_reading = 1;
    std::function<void(long reading)> on_reading;  // may change the clock or keys
    bool idle_moves_clock = false;  // an idle sets the clock to the time it asked for
    bool clock_runs_past_midnight = false;  // reads 24:00, 25:00... as DOSBox's does, not 0:00
    uint32_t code_location = 0x00012345;
    bool record_shown = true;     // keep a copy of the screen at every update

    // Recorded.
    std::vector<Shown> shown;
    std::string report;         // bytes written through platform_put_char
    long clock_readings = 0;
    long key_checks = 0;
    std::vector<int32_t> idles;  // the hundredths each idle was asked to wait for
    std::vector<long> idle_after_reading;  // readings taken before each idle
    long key_waits = 0;
    bool screen_taken = false;
    bool screen_released = false;
    int released_row = 0, released_column = 0;  // 0: left where the report was
    int report_row = 0, report_column = 0;      // where a report was placed
    bool break_check = true;
    int break_check_changes = 0;
    int exit_status = -1;
};

extern Machine machine;

// Thrown by platform_exit: the program has ended.
struct Exit {
    int status;
};

// Resets the machine, lets the test adjust it, runs the program from its
// start with the given sequence until it exits and returns the exit status.
int run(const std::function<void()>& sequence, const std::function<void(Machine&)>& setup = {});

// The text of one screen row, as bytes.
std::string row_text(const TextScreen& screen, int row);

}  // namespace sim
