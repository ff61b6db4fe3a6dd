// The screen operations in any order with any arguments. Valid calls keep
// every invariant of the model; an invalid one ends the run through the
// failure report and nothing else.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <bitset>
#include <string>

#include "../../console/console_state.h"
#include "../../console/run.h"
#include "../../console/screen.h"
#include "../../platform/sim/sim_platform.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int16_t number() { return int16_t(byte() | byte() << 8); }
};

uint8_t attribute_for(int foreground) { return uint8_t(foreground % 16 | (foreground >= 16 ? 0x80 : 0)); }

// The screen as the last show left it.
TextScreen shown;

void check_state() {
    const TextScreen& s = console.screen;
    if (s.cursor_row < 1 || s.cursor_row > 25 || s.cursor_column < 1 || s.cursor_column > 81) std::abort();
    if (s.foreground < 0 || s.foreground > 31 || s.background != 0) std::abort();
    if (s.current_attribute != attribute_for(s.foreground)) std::abort();
    // Every row that changed since the last show is flagged for the next.
    for (int row = 0; row < SCREEN_ROWS; ++row)
        if (!(s.changed_rows & (1u << row)) &&
            std::memcmp(s.cells[row], shown.cells[row], sizeof s.cells[row]) != 0)
            std::abort();
    show_changes();
    if (s.changed_rows != 0) std::abort();
    shown = s;
}

// Every cell holds an attribute that was in force at some point.
void check_cells(const std::bitset<256>& attributes_set) {
    for (const auto& row : console.screen.cells)
        for (const Cell& cell : row)
            if (!attributes_set[cell.attribute]) std::abort();
}

bool valid_locate(int16_t row, int16_t column) { return row >= 1 && row <= 25 && column >= 1 && column <= 80; }

std::function<void()> sequence;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    bool invalid_call = false, finished = false;
    std::bitset<256> attributes_set;
    attributes_set[7] = true;
    sequence = [&] {
            clear_screen();
            check_state();
            while (in.more()) {
                switch (in.byte() % 5) {
                    case 0:
                        clear_screen();
                        break;
                    case 1: {
                        int16_t colour = int16_t(in.byte() % 40 - 4);
                        if (colour < 0 || colour > 31) invalid_call = true;
                        set_foreground(colour);
                        if (!invalid_call) attributes_set[attribute_for(colour)] = true;
                        break;
                    }
                    case 2: {
                        int16_t row = int16_t(in.byte() % 30 - 2), column = int16_t(in.byte() % 90 - 4);
                        if (!valid_locate(row, column)) invalid_call = true;
                        locate(row, column);
                        break;
                    }
                    case 3:
                    case 4: {
                        bool line = data[in.at - 1] % 5 == 4;
                        size_t length = in.byte() % 200;
                        std::string text;
                        for (size_t i = 0; i < length && in.more(); ++i) text += char(in.byte());
                        ByteView bytes{text.data(), int16_t(text.size())};
                        line ? print_line(bytes) : print_text(bytes);
                        break;
                    }
                }
                if (invalid_call) std::abort();  // the bad call returned
                check_state();
            }
            check_cells(attributes_set);
            finished = true;
    };
    int status = sim::run(sequence, [](sim::Machine& m) {
        m.stdout_redirected = true;
        m.record_shown = false;
    });
    const std::string report = "\r\nIllegal function call in module TWAD     at address 0001:2345\r\n";
    // A run that reported a failure ends with status 1, any other with 0.
    if (status != (invalid_call ? 1 : 0) || finished == invalid_call) std::abort();
    if (invalid_call && sim::machine.report != report) std::abort();
    if (!invalid_call && !sim::machine.report.empty()) std::abort();
    return 0;
}
