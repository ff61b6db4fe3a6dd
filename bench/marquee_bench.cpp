// Runs twad in an 80 x 25 pseudo-terminal for a while, with a plain loop
// beside it in a pseudo-terminal of its own (row 21 redrawn and a sleep of
// 0.1 s per frame), then pastes 200 characters, presses Escape 0.3 s later
// and reports what the marquee cost: processor time as a share of one core
// for both and their ratio, wake-ups per second, frames, frame intervals,
// bytes written per frame, and how long the Escape took to end the marquee.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "proc_status.h"
#include "pty_spawn.h"

using Clock = std::chrono::steady_clock;

namespace {

// The loop a marquee needs at the least: draw row 21, sleep to the next
// tenth of a second, until the terminal goes away.
[[noreturn]] void plain_loop() {
    std::string row = "\x1b[21;1H" + std::string(80, 'x');
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (long frame = 0;; ++frame) {
        row[7 + frame % 80] ^= 1;
        if (write(1, row.data(), row.size()) < 0) _exit(0);
        next.tv_nsec += 100000000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

double seconds_of(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

bool ended(pid_t child) {
    siginfo_t info{};
    return waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

// Reads and throws away what the plain loop wrote.
void drain(int fd) {
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && read(fd, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argc > 1 ? argv[1] : TWAD_PATH;
    double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    int master, loop_master;
    pid_t child = spawn_in_pty(program, &master);
    if (child < 0) return perror("openpty"), 1;
    pid_t loop = spawn_in_pty(nullptr, &loop_master, -1, plain_loop);
    if (loop < 0) return perror("openpty"), 1;
    // The title screen comes at once, in a write the terminal may pass on
    // in several reads; half a second later only marquee frames come, each
    // that changes anything in one small write. Time the reads that bring
    // one.
    Clock::time_point first_output{}, marquee_start{}, paste_at{}, escape_at{}, closing_at{};
    long switches_at_start = 0, switches_at_end = 0;
    std::vector<Clock::time_point> frames;
    size_t marquee_bytes = 0;
    std::string after_escape;
    auto start = Clock::now();
    for (;;) {
        auto now = Clock::now();
        double elapsed = std::chrono::duration<double>(now - start).count();
        if (paste_at == Clock::time_point{} && elapsed >= seconds) {
            switches_at_end = status_field(child, "voluntary_ctxt_switches:");
            std::string paste(200, 'p');
            if (write(master, paste.data(), paste.size()) != ssize_t(paste.size())) break;
            paste_at = now;
        }
        if (paste_at != Clock::time_point{} && escape_at == Clock::time_point{} &&
            now - paste_at >= std::chrono::milliseconds(300)) {
            if (write(master, "\x1b", 1) != 1) break;
            escape_at = now;
        }
        drain(loop_master);
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 20) <= 0) {
            if (escape_at != Clock::time_point{} && ended(child)) break;
            continue;
        }
        char buffer[8192];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        now = Clock::now();
        if (escape_at != Clock::time_point{}) {
            after_escape.append(buffer, size_t(n));
            if (closing_at == Clock::time_point{} && after_escape.find("The Thistlewickharbor BBS") != std::string::npos)
                closing_at = now;
            continue;
        }
        if (paste_at != Clock::time_point{}) continue;
        if (first_output == Clock::time_point{}) first_output = now;
        if (now - first_output < std::chrono::milliseconds(500)) continue;
        if (marquee_start == Clock::time_point{}) {
            marquee_start = now;
            switches_at_start = status_field(child, "voluntary_ctxt_switches:");
        }
        marquee_bytes += size_t(n);
        frames.push_back(now);
    }
    int status;
    rusage usage{}, loop_usage{};
    wait4(child, &status, 0, &usage);
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    kill(loop, SIGKILL);
    wait4(loop, nullptr, 0, &loop_usage);
    double cpu = seconds_of(usage), loop_cpu = seconds_of(loop_usage);
    std::vector<double> intervals;
    for (size_t i = 1; i < frames.size(); ++i)
        intervals.push_back(std::chrono::duration<double>(frames[i] - frames[i - 1]).count());
    std::sort(intervals.begin(), intervals.end());
    auto at = [&](double q) { return intervals.empty() ? 0.0 : intervals[size_t(q * double(intervals.size() - 1))]; };
    double marquee_seconds = std::chrono::duration<double>(paste_at - marquee_start).count();
    std::printf("run: %.1f s, exit status %d\n", wall, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::printf("processor: %.3f s, %.2f%% of one core; plain loop beside it: %.3f s, %.2f%%; ratio %.2f\n", cpu,
                100.0 * cpu / wall, loop_cpu, 100.0 * loop_cpu / wall, loop_cpu > 0 ? cpu / loop_cpu : 0.0);
    std::printf("wake-ups: %.1f a second during the marquee\n",
                double(switches_at_end - switches_at_start) / marquee_seconds);
    std::printf("marquee frames: %zu\n", frames.size());
    std::printf("frame interval: min %.3f  median %.3f  p99 %.3f  max %.3f s\n", at(0), at(0.5), at(0.99), at(1));
    std::printf("bytes per marquee frame: %.1f\n", frames.empty() ? 0.0 : double(marquee_bytes) / double(frames.size()));
    if (closing_at == Clock::time_point{}) {
        std::printf("escape after a 200-character paste: the closing never came\n");
    } else {
        std::printf("escape 0.3 s after a 200-character paste: the closing came %.2f s later\n",
                    std::chrono::duration<double>(closing_at - escape_at).count());
    }
    return 0;
}
