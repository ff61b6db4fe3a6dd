// Runs twad in an 80 x 25 pseudo-terminal for a while, presses Escape and
// reports what the marquee cost: processor time as a share of one core,
// frames, frame intervals and bytes written per frame.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pty_spawn.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    const char* program = argc > 1 ? argv[1] : TWAD_PATH;
    double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    int master;
    pid_t child = spawn_in_pty(program, &master);
    if (child < 0) return perror("openpty"), 1;
    // The title screen comes at once, in a write the terminal may pass on
    // in several reads; half a second later only marquee frames come, each
    // that changes anything in one small write. Time the reads that bring
    // one.
    Clock::time_point first_output{};
    std::vector<Clock::time_point> frames;
    size_t marquee_bytes = 0;
    bool escape_sent = false;
    auto start = Clock::now();
    for (;;) {
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (!escape_sent && elapsed >= seconds) {
            if (write(master, "\x1b", 1) != 1) break;
            escape_sent = true;
        }
        pollfd fd{master, POLLIN, 0};
        int ready = poll(&fd, 1, 50);
        if (ready <= 0) {
            if (escape_sent && waitid(P_PID, id_t(child), nullptr, WEXITED | WNOHANG | WNOWAIT) == 0) {
                siginfo_t info{};
                waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT);
                if (info.si_pid == child) break;
            }
            continue;
        }
        char buffer[8192];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        auto now = Clock::now();
        if (escape_sent) continue;
        if (first_output == Clock::time_point{}) first_output = now;
        if (now - first_output < std::chrono::milliseconds(500)) continue;
        marquee_bytes += size_t(n);
        frames.push_back(now);
    }
    int status;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    double wall = std::chrono::duration<double>(Clock::now() - start).count();
    double cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                 usage.ru_stime.tv_usec / 1e6;
    std::vector<double> intervals;
    for (size_t i = 1; i < frames.size(); ++i)
        intervals.push_back(std::chrono::duration<double>(frames[i] - frames[i - 1]).count());
    std::sort(intervals.begin(), intervals.end());
    auto at = [&](double q) { return intervals.empty() ? 0.0 : intervals[size_t(q * double(intervals.size() - 1))]; };
    std::printf("run: %.1f s, exit status %d\n", wall, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::printf("processor: %.3f s, %.2f%% of one core\n", cpu, 100.0 * cpu / wall);
    std::printf("marquee frames: %zu\n", frames.size());
    std::printf("frame interval: min %.3f  median %.3f  p99 %.3f  max %.3f s\n", at(0), at(0.5), at(0.99), at(1));
    std::printf("bytes per marquee frame: %.1f\n", frames.empty() ? 0.0 : double(marquee_bytes) / double(frames.size()));
    return 0;
}
