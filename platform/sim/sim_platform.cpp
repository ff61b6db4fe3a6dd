/*
 * Implements the platform calls against one global Machine, so that a whole program run can be
 * scripted and then inspected. run resets that machine, applies the test's setup and starts the
 * program; the calls then take keys, input and time from it and record what they were asked to do.
 * The run ends when platform_exit throws, and the records stay readable until the next run resets
 * them.
 */
#include "sim_platform.h"

#include "../../console/run.h"

namespace sim {

Machine machine;


std::string row_text(const TextScreen& screen, int row) {
    std::string text;
    for (int column = 1; column <= SCREEN_COLUMNS; ++column)
        text += static_cast<char>(cell_at(screen, row, column).glyph);
    return text;
}

namespace {

// start_run is given a plain function, so the test's callable, which may carry captures, is parked
// here for run_sequence.
std::function<void()> sequence_to_run;

void run_sequence() { sequence_to_run(); }

}  // namespace

int run(const std::function<void()>& sequence, const std::function<void(Machine&)>& setup) {
    // The reset comes before setup; done after it, it would wipe the test's script.
    machine = Machine();
    sequence_to_run = sequence;
    if (setup) setup(machine);
    try {
        start_run(run_sequence);
    } catch (const Exit& exit) {
        machine.exit_status = exit.status;
    }
    return machine.exit_status;
}

}  // namespace sim

using sim::machine;

uint16_t platform_start() { return machine.startup_failure; }

void platform_take_screen() { machine.screen_taken = true; }

void platform_show(const TextScreen& screen, uint32_t changed_rows) {
    if (machine.record_shown) machine.shown.push_back(sim::Shown{screen, changed_rows, machine.clock_readings, machine.clock_hundredths});
}

void platform_release_screen(const TextScreen&, const CursorPlace* cursor) {
    machine.screen_released = true;
    machine.released_row = cursor != nullptr ? cursor->row : 0;
    machine.released_column = cursor != nullptr ? cursor->column : 0;
}

bool platform_enhanced_keyboard() { return machine.enhanced_keyboard; }

bool platform_take_key(KeyEntry* entry, bool) {
    ++machine.key_checks;
    if (machine.keys.empty()) return false;
    *entry = machine.keys.front();
    machine.keys.pop_front();
    return true;
}

int platform_read_input_byte() {
    ++machine.key_checks;
    if (machine.input.empty()) return -1;
    // Going through unsigned char keeps byte 0xFF as 255, apart from the -1 that means end of
    // input.
    int byte = static_cast<unsigned char>(machine.input[0]);
    machine.input.erase(0, 1);
    return byte;
}

DosTime platform_time_of_day() {
    // The hook runs before the time is taken, with the number of earlier readings (0 at first), so
    // a clock change it makes shows in this very reading.
    if (machine.on_reading) machine.on_reading(machine.clock_readings);
    ++machine.clock_readings;
    DosTime time = dos_time_of(int32_t(machine.clock_hundredths));
    // Only the hours are replaced: 9,000,000 hundredths read as hour 25.
    if (machine.clock_runs_past_midnight && machine.clock_hundredths >= HUNDREDTHS_PER_DAY)
        time.hours = uint8_t(machine.clock_hundredths / 360000);
    machine.clock_hundredths += machine.hundredths_per_reading;
    return time;
}

void platform_idle(int32_t until) {
    machine.idles.push_back(until);
    machine.idle_after_reading.push_back(machine.clock_readings);
    if (!machine.idle_moves_clock) return;
    // A wait for a time already past leaves the clock alone, so an idle never turns it back.
    if (until > machine.clock_hundredths) machine.clock_hundredths = until;
}

bool platform_break_check() { return machine.break_check; }

void platform_set_break_check(bool on) {
    machine.break_check = on;
    ++machine.break_check_changes;
}

bool platform_redirected(int handle) {
    return handle == 0 ? machine.stdin_redirected : machine.stdout_redirected;
}

void platform_place_report(const TextScreen&, CursorPlace place) {
    machine.report_row = place.row;
    machine.report_column = place.column;
}

void platform_put_char(uint8_t character) { machine.report += static_cast<char>(character); }

void platform_key_wait() {
    ++machine.key_waits;
    machine.report += "<wait>";
}

uint32_t platform_code_location(const void*) { return machine.code_location; }

// Throwing unwinds the program's frames back to the catch in run, which stores the status.
void platform_exit(uint8_t status) { throw sim::Exit{status}; }
