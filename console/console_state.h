// The console's run state: everything the console keeps between its
// operations, in one place. Backends never read it; they get what they need
// through the arguments of the platform services.
#pragma once
#include "platform.h"
#include "screen.h"

struct ConsoleState {
    TextScreen screen;
    bool screen_used;        // the first screen operation took the screen over
    bool enhanced_keyboard;  // a 101/102-key keyboard, found at start
    bool stdin_redirected;   // standard input is not the console
    bool stdout_redirected;  // standard output is not the console
    bool saved_break_check;  // the setting found at start
    bool break_check_changed;
    bool failing;            // a run failure is being reported
    bool report_on_screen;   // the report's cursor has been placed
    DosTime last_reading;    // the clock's last reading (0:00:00.00 at start)
    float last_seconds;      // and its seconds (0.0)
    double idle_end;         // the time the idle last waited for
    int32_t idle_target;     // its first hundredth (0 for 0.0, as at start)
    bool idle_past_midnight; // worked out for a clock that runs on past 24:00
};

extern ConsoleState console;

// Shows what was drawn since the last show, in one platform_show: called
// where the sequence next looks at the world (a clock reading, the idle, a
// key check, a failure report, the end).
void show_changes();
