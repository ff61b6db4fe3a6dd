// The terminal backend's state, all of it in one place: the controlling
// terminal and what the signal handlers need of it, what the terminal shows
// and should show, the keyboard buffer, the clock's starting point.
#pragma once
#include <setjmp.h>
#include <termios.h>

#include <csignal>
#include <cstdint>
#include <string>

#include "../../console/platform.h"
#include "../common/key_buffer.h"
#include "../vt/key_reader.h"
#include "../common/host_clock.h"
#include "../vt/renderer.h"
#include "../vt/reply_pacing.h"

// Reading starts at the first key check and stops for good once an Escape
// entry is taken.
enum class Reading { NOT_YET, ON, OVER };

struct TerminalState {
    // The controlling terminal.
    int screen_fd = -1;             // standard output or /dev/tty; -1: none
    bool screen_fd_opened = false;  // /dev/tty, opened here
    termios saved_settings{};       // as found when raw mode was entered
    // Read by the signal handlers.
    volatile sig_atomic_t raw_mode = 0;      // the terminal is in raw mode now
    volatile sig_atomic_t screen_taken = 0;  // the cursor mark is hidden
    volatile sig_atomic_t repaint_wanted = 0;
    // A stop under way, and where a continue takes it: past the stop.
    volatile sig_atomic_t stopping = 0;
    sigjmp_buf stop_cancelled{};
    char move_to_stop[16]{};  // the move below the picture a handler writes
    volatile sig_atomic_t move_to_stop_length = 0;

    // Presenting.
    TerminalView view{};    // what the terminal shows, as far as it is known
    TextScreen model{};     // what it should show: the screen as last shown
    bool model_known = false;
    int last_drawn_row = 0;  // of the model, as the move on a stop has it
    int rows_at_move = 0;    // the terminal's rows then
    std::string out;        // output gathered for the next write
    bool report_on_screen = false;  // a failure report was placed on the terminal
    // Rows of the model changed since the last frame went out: a frame
    // waits while the terminal's line still holds the last one.
    uint32_t pending_rows = 0;
    unsigned long queue_query = 0;  // how the terminal is asked what it still holds
    // Frames paced by the terminal's answers to the position question,
    // asked only where the answers come back on the keyboard.
    ReplyPacing pacing;

    // The keyboard.
    Reading reading = Reading::NOT_YET;
    KeyBuffer keys;
    KeyReader reader;  // what arrived, decoded as it comes
    // The idle watched the keyboard and read what came, if anything did:
    // the next key check need not ask again.
    bool keyboard_quiet = false;

    // The clock: local time at start, and the monotonic clock then.
    HostClock clock;
};

extern TerminalState terminal;
