/*
 * Runs a program on a pseudo-terminal and plays the terminal's part towards it. The constructor
 * forks the child onto the slave side; pump then moves what the child writes from the master into
 * a recording and a libvterm terminal, and can send that terminal's answers back. The recording
 * and the places where each read ended let the output be replayed later, byte by byte or through
 * xterm.js. Output is collected while pump runs, directly or inside wait_exit, so a test must pump
 * before it looks at the screen.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <iterator>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "../../platform/common/cp437.h"

namespace {

// Opens path as the standard handle target, or ends the child.
void redirect(const std::string& path, int flags, int target) {
    int fd = open(path.c_str(), flags, 0644);
    // _exit and not exit: the child is a copy of the test process and must not flush its buffers
    // or run its exit handlers.
    if (fd < 0 || dup2(fd, target) < 0) _exit(126);
    if (fd != target) close(fd);
}

// In the child, before exec: a session on the terminal as its standard
// handles, the signals as a fresh process has them (a suite started in the
// background has some ignored, and the program would rightly keep them so),
// and no descriptor but the three standard ones.
void start_child_on(int master, int slave, const SessionOptions& options) {
    // A process must lead a session without a terminal before it can take one as its controlling
    // terminal, so setsid comes first. It also makes the child's process group number equal to its
    // process number, which kill_program relies on.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
    if (slave > 2) close(slave);
    close(master);
    // The redirections replace handles already set to the terminal, so they come after it; a given
    // stdin_fd wins over stdin_file.
    if (!options.stdin_file.empty()) redirect(options.stdin_file, O_RDONLY, 0);
    if (!options.stdout_file.empty()) redirect(options.stdout_file, O_WRONLY | O_CREAT | O_TRUNC, 1);
    if (options.stdin_fd >= 0) dup2(options.stdin_fd, 0);
    if (options.close_stdout) close(1);
    // Handles sent to files are skipped. The flag belongs to the open terminal and not to one
    // descriptor, so the parent's slave_ becomes non-blocking too.
    if (options.nonblocking_terminal)
        for (int fd = 0; fd <= 2; ++fd)
            if (isatty(fd)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // A signal that dumps core leaves no core file behind.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (options.address_space_kib > 0) {
        rlimit space{rlim_t(options.address_space_kib) * 1024, rlim_t(options.address_space_kib) * 1024};
        setrlimit(RLIMIT_AS, &space);
    }
    // Processor time used before exec still counts for the program after it, so the child burns
    // the time here. The volatile counter keeps the empty loop from being optimised away.
    if (options.processor_seconds_spent > 0) {
        timespec used{};
        do {
            for (volatile int i = 0; i < 100000; ++i) {
            }
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
        } while (double(used.tv_sec) + used.tv_nsec / 1e9 < options.processor_seconds_spent);
    }
    // Ignored signals and the signal mask survive exec, so both are reset. The calls for SIGKILL
    // and SIGSTOP fail without effect. SIGHUP is set to ignored after the loop, which would
    // otherwise undo it.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) signal(signal_number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.ignore_hangup) signal(SIGHUP, SIG_IGN);
}

}  // namespace

PtySession::PtySession(const std::string& program, const SessionOptions& options)
    : terminal_(options.rows, options.columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
    rows_ = options.rows;
    columns_ = options.columns;
    answers_ = options.answers;
    // Taken before the fork, so that these are the settings the program found and not ones it
    // made.
    tcgetattr(slave_, &start_settings_);
    // Written before the child exists, so that the bytes already wait when the program first
    // reads.
    if (!options.typed_ahead.empty()) send(options.typed_ahead);
    child_ = fork();
    if (child_ == 0) {
        start_child_on(master_, slave_, options);
        // The program gets just the environment listed in the options, nothing of the test's own.
        // The pointers lead into the options' strings, which live until execve replaces the
        // process.
        std::vector<char*> env;
        for (const std::string& e : options.environment) env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execve(program.c_str(), argv.data(), env.data());
        _exit(127);
    }
}

PtySession::~PtySession() {
    kill_program();
    close(master_);
    close(slave_);
}

// The child leads a session and a process group of its own: whatever it
// started there ends with it, a test passed, failed or cut short.
void PtySession::kill_program() {
    // A negative status_ means the child has not been reaped, so its number cannot have passed to
    // another process. The test of child_ keeps a failed fork's -1 away from kill, where it would
    // mean every process that may be signalled.
    if (child_ > 0 && status_ < 0) {
        kill(-child_, SIGKILL);
        // Reaches a child that has not yet come to setsid and so has no group of its own.
        kill(child_, SIGKILL);
        int status;
        waitpid(child_, &status, 0);
        // Above anything wait_exit works out, so a killed program can be told from one that ended
        // by itself.
        status_ = 999;
    }
}

void PtySession::signal_program(int signal_number) { kill(child_, signal_number); }

void PtySession::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The emulator changes size before the program hears of it, so that what the program redraws
    // meets the new size. The signal sent at the end arrives even if the size is unchanged, when
    // the kernel sends none.
    terminal_.resize(rows, columns);
    ioctl(master_, TIOCSWINSZ, &size);
    kill(child_, SIGWINCH);
}

void PtySession::limit_processor_seconds(long seconds) {
    // The soft limit alone is set, so passing it brings SIGXCPU, which a program can handle, and
    // not SIGKILL.
    rlimit processor{rlim_t(seconds), RLIM_INFINITY};
    prlimit(child_, RLIMIT_CPU, &processor, nullptr);
}

char PtySession::process_state() const {
    std::ifstream stat("/proc/" + std::to_string(child_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may hold spaces and parentheses itself, so the
    // last one is sought. In "42 (a) b) S 1" the state S stands two places after it.
    size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

double PtySession::processor_seconds() const {
    std::ifstream stat("/proc/" + std::to_string(child_) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long user = 0, system = 0;
    // The text after the name begins with field 3, the state; fields 14 and 15 are user and system
    // time in clock ticks. With 100 ticks a second, 250 and 50 make 3.0 seconds.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) user = std::stol(field);
        if (index == 15) system = std::stol(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

bool PtySession::stopped() {
    siginfo_t info{};
    // WNOWAIT leaves the report in place for a later wait. With WNOHANG the call also succeeds
    // when there is nothing to report, and si_pid is then 0.
    if (waitid(P_PID, id_t(child_), &info, WSTOPPED | WNOHANG | WNOWAIT) != 0) return false;
    return info.si_pid == child_ && info.si_code == CLD_STOPPED;
}

// Takes what the program left unread, up to 256 bytes, from the terminal's input. Raw mode is
// needed because line mode would hold back a line without its end; VMIN and VTIME of 0 make the
// read return at once. The settings are put back as they were.
std::string PtySession::unread_input() {
    termios raw = settings();
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    termios before = settings();
    tcsetattr(slave_, TCSANOW, &raw);
    char buffer[256];
    ssize_t n = read(slave_, buffer, sizeof buffer);
    tcsetattr(slave_, TCSANOW, &before);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}

long PtySession::program_status_field(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(child_) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
    return -1;
}

long PtySession::program_reads() const {
    std::ifstream io("/proc/" + std::to_string(child_) + "/io");
    std::string name;
    long value;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return -1;
}

void PtySession::hang_up() {
    close(master_);
    close(slave_);
    // With -1 here pump merely waits out its time.
    master_ = slave_ = -1;
}

void PtySession::send(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size())) throw std::runtime_error("send");
}

void PtySession::pump(int milliseconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Worked out anew each turn. Once the time is up, poll still gets a wait of 0, so output
        // already there is read before the return; pump(0) thus drains what is waiting.
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
        if (master_ < 0) {
            usleep(useconds_t(left > 0 ? left : 0) * 1000);
            return;
        }
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, left > 0 ? left : 0) <= 0) return;
        char buffer[4096];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return;
        output_.append(buffer, size_t(n));
        read_ends_.push_back(output_.size());
        terminal_.feed(buffer, size_t(n));
        // Taken even when they are not to be sent, so that they do not pile up.
        std::string answers = terminal_.take_answers();
        if (answers_ && !answers.empty() && write(master_, answers.data(), answers.size()) < 0) return;
    }
}

// Pumps between checks, because a program whose output nobody reads blocks on a full terminal and
// never exits. Gives the exit code, 128 plus the signal's number (SIGTERM, 15, gives 143), or -1
// when time runs out. The result is kept, since a child can be reaped once.
int PtySession::wait_exit(int milliseconds) {
    for (int waited = 0; waited <= milliseconds; waited += 20) {
        int status;
        if (status_ < 0 && waitpid(child_, &status, WNOHANG) == child_) {
            pump(50);
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (status_ >= 0) return status_;
        pump(20);
    }
    return -1;
}

termios PtySession::settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Feeds the recording piece by piece to a fresh terminal and notes the row after each piece,
// leaving out repeats of the state before. Pieces may cut a sequence in two, as libvterm keeps the
// unfinished part. The colour is that of the row's last glyph that is not blank, or -1 for a blank
// row.
std::vector<RowState> replay_row_states(const PtySession& session, int row, bool every_byte) {
    LibvtermReader terminal(25, 80);
    std::vector<RowState> states;
    size_t start = 0;
    std::vector<size_t> ends;
    if (every_byte) {
        for (size_t end = 1; end <= session.output().size(); ++end) ends.push_back(end);
    } else {
        ends = session.read_ends();
    }
    for (size_t end : ends) {
        terminal.feed(session.output().data() + start, end - start);
        start = end;
        RowState state{"", -1};
        for (int column = 1; column <= 80; ++column) {
            ShownCell cell = terminal.cell(row, column);
            append_utf8(state.text, cell.glyph);
            if (cell.glyph != ' ') state.foreground = cell.foreground;
        }
        if (states.empty() || states.back().text != state.text || states.back().foreground != state.foreground)
            states.push_back(state);
    }
    return states;
}

// Other states may lie between the expected ones. The result is the place after the last match, so
// for states A, B, C, expecting A, C gives 3; a miss gives 4, one more than any match can.
size_t find_in_order(const std::vector<RowState>& states, const std::vector<RowState>& expected) {
    size_t at = 0;
    for (const RowState& wanted : expected) {
        while (at < states.size() && (states[at].text != wanted.text || states[at].foreground != wanted.foreground))
            ++at;
        if (at == states.size()) return states.size() + 1;
        ++at;
    }
    return at;
}

bool xterm_screen(const std::string& output, int rows, int columns, ScreenState* screen, std::string* why) {
#if defined(XTERM_REPLAY) && defined(NODE_PROGRAM)
    char name[] = "/tmp/twad-xterm-XXXXXX";
    int fd = mkstemp(name);
    bool written = fd >= 0 && write(fd, output.data(), output.size()) == ssize_t(output.size());
    if (fd >= 0) close(fd);
    if (!written) return *why = "cannot write the recording", false;
    std::string command = std::string(NODE_PROGRAM) + " " + XTERM_REPLAY + " " + name + " " +
                          std::to_string(rows) + " " + std::to_string(columns);
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[65536];
    size_t n;
    while (pipe != nullptr && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    // pclose waits for the replay to end, so the file it reads by name can be removed after this.
    // A failed popen gives -1 and takes the same way out as a failed replay.
    int status = pipe != nullptr ? pclose(pipe) : -1;
    unlink(name);
    if (status != 0) return *why = "xterm.js replay failed: " + command, false;
    std::istringstream in(text);
    std::string word;
    in >> word >> screen->cursor_row >> screen->cursor_column;
    // xterm.js holds a cursor waiting to wrap past the last column, where
    // libvterm holds it on the last column.
    if (screen->cursor_column > columns) screen->cursor_column = columns;
    screen->cells.assign(size_t(rows), std::vector<ShownCell>());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            ShownCell cell{};
            char comma;
            in >> cell.glyph >> comma >> cell.foreground >> comma >> cell.background;
            screen->cells[size_t(row)].push_back(cell);
        }
    // A stream that has failed once stays failed, so this one check covers the cursor and all the
    // cells.
    if (!in) return *why = "xterm.js replay gave too little", false;
    return true;
#else
    (void)output, (void)rows, (void)columns, (void)screen;
    *why = "xterm.js is not set up: run npm install in tests/xterm";
    return false;
#endif
}
