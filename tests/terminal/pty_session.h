// The real program in a pseudo-terminal whose output a libvterm terminal
// emulator reads, for end-to-end tests.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

#include "libvterm_reader.h"

struct SessionOptions {
    int rows = 25, columns = 80;
    std::string stdin_file;   // empty: the terminal
    std::string stdout_file;  // empty: the terminal
    std::vector<std::string> environment = {"TERM=xterm", "LANG=C.UTF-8"};
    std::string typed_ahead;  // written to the terminal before the program starts
    bool ignore_hangup = false;  // start it as nohup would
    bool close_stdout = false;
    std::vector<std::string> arguments;  // after the program's name
    int stdin_fd = -1;            // a descriptor of the test's as standard input
    bool nonblocking_terminal = false;  // the terminal's handles in O_NONBLOCK mode
    bool answers = false;         // libvterm's answers (to the position question) go back to the program
    long address_space_kib = 0;   // RLIMIT_AS, when not 0
    // When not 0: the child burns this much processor time before it
    // starts the program, which then starts with that much spent.
    double processor_seconds_spent = 0;
};

class PtySession {
public:
    PtySession(const std::string& program, const SessionOptions& options = {});
    ~PtySession();

    void send(const std::string& bytes);
    // Reads what the program wrote for about milliseconds.
    void pump(int milliseconds);
    // Pumps until predicate holds or the time runs out; true if it held.
    template <class Predicate>
    bool pump_until(Predicate predicate, int milliseconds) {
        for (int waited = 0; waited < milliseconds; waited += 20) {
            if (predicate()) return true;
            pump(20);
        }
        return predicate();
    }
    // Waits for the program to end, reading its output; its exit status,
    // or -1 when it did not end in time.
    int wait_exit(int milliseconds);
    void kill_program();
    void signal_program(int signal_number);
    // Resizes the terminal; the program gets SIGWINCH.
    void resize(int rows, int columns);
    bool stopped();
    // Sets the program's processor limit (RLIMIT_CPU, soft) to seconds.
    void limit_processor_seconds(long seconds);
    // The program's state letter from /proc (R, S, T, ...); '?' when gone.
    char process_state() const;
    // Processor time the program has used, user and system, in seconds.
    double processor_seconds() const;
    // What is still waiting to be read from the terminal's input.
    std::string unread_input();
    // Bytes the program has read so far, as the kernel counts them.
    long program_reads() const;
    // A number from the program's /proc status, such as "VmRSS:" (KiB).
    long program_status_field(const std::string& field) const;
    // Sends the bytes and pumps until the program has read them (a byte
    // written to the terminal reaches its reader some time later, so the
    // reader's own count is the one to trust); false if it did not within
    // the time.
    bool send_and_wait_read(const std::string& bytes, int milliseconds) {
        long before = program_reads();
        send(bytes);
        return pump_until([&] { return program_reads() >= before + long(bytes.size()); }, milliseconds);
    }
    // Closes the terminal under the program, as a closed window does.
    void hang_up();

    ShownCell cell(int row, int column) const { return terminal_.cell(row, column); }  // 1-based
    std::string row_text(int row) const { return terminal_.row_text(row); }            // UTF-8
    int cursor_row() const { return terminal_.cursor_row(); }
    int cursor_column() const { return terminal_.cursor_column(); }
    bool cursor_visible() const { return terminal_.cursor_visible(); }
    termios settings() const;
    const termios& settings_at_start() const { return start_settings_; }
    const std::string& output() const { return output_; }
    // Where each read of the output ended. A read may hold part of a write
    // or several writes, so states seen between reads are a selection of
    // the states the program drew, in order.
    const std::vector<size_t>& read_ends() const { return read_ends_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

private:
    int master_ = -1, slave_ = -1;
    int rows_ = 25, columns_ = 80;
    pid_t child_ = -1;
    LibvtermReader terminal_;
    termios start_settings_{};
    std::string output_;
    std::vector<size_t> read_ends_;
    int status_ = -1;
    bool answers_ = false;
};

// What xterm.js shows after the output (false, with the reason in *why,
// when it cannot be run).
bool xterm_screen(const std::string& output, int rows, int columns, ScreenState* screen, std::string* why);

struct RowState {
    std::string text;  // UTF-8, blanks for empty cells
    int foreground;    // of the row's last non-blank cell, -1 if none
};

// Feeds what a session read through a fresh 25 x 80 emulator and lists
// each new state of the row, as seen at the end of every read: the
// program's writes as they arrived, where one read may hold several. With
// every_byte, the state after every byte: every state the row passed
// through, a frame half drawn among them, none missed however late the
// reads came.
std::vector<RowState> replay_row_states(const PtySession& session, int row, bool every_byte = false);

// The position in states after expected, found in order with any states
// between them; states.size() + 1 when one of them is not there.
size_t find_in_order(const std::vector<RowState>& states, const std::vector<RowState>& expected);

bool same_settings(const termios& a, const termios& b);
