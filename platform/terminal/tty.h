// The controlling terminal: finding it, raw mode, and giving it back as it
// was on every way out, signals from outside included.
#pragma once
#include <cstddef>
#include <string>

// The terminal the screen goes to: standard output when that is one,
// otherwise /dev/tty; none when neither is.
void open_terminal();
void close_terminal();
void query_size(int* rows, int* columns);

// Raw mode stands in for break checking: no echo, no line editing, no
// signal keys, no flow control. Entering it keeps what was typed before.
void enter_raw_mode();
void leave_raw_mode();

// Shows the cursor mark again and resets the colours.
extern const char SHOW_TERMINAL_AGAIN[];

// The cursor mark is hidden while the screen is taken; giving the terminal
// back shows it again, resets the colours and restores the settings, once.
// With discard_unsent (a signal's end, a stop), what a stalled terminal has
// yet to take is thrown away first, so that those bytes find room.
void set_screen_taken(bool taken);
void give_terminal_back(bool discard_unsent = false);
// The move a signal handler writes before it gives the terminal back: to
// below the picture, so that the shell's line does not land on it.
void set_move_on_stop(const std::string& move);

// Ending signals give the terminal back and then end the program as the
// signal does; a stop gives it back, a continue takes it again. After a
// resize or a continue the screen wants a repaint, asked for once.
void install_signal_handlers();
bool repaint_asked();

void write_all(const char* bytes, size_t size);
// A terminal that went away ends the run quietly, with status 0.
[[noreturn]] void terminal_lost();
