// Leaves the marquee running in an 80 x 25 pseudo-terminal (ten minutes,
// or the seconds given) and prints, at the start and every minute, the
// frame rate, the resident memory and the string storage in use.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "proc_status.h"
#include "pty_spawn.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 600.0;
    int master, probe[2];
    // Close-on-exec keeps these two descriptors out of the child's program; spawn_in_pty hands it
    // the write end as handle 3, which stays open.
    if (pipe2(probe, O_CLOEXEC) != 0) return 1;
    pid_t child = spawn_in_pty(SOAK_PROBE_PATH, &master, probe[1]);
    if (child < 0) return 1;
    close(probe[1]);
    fcntl(probe[0], F_SETFL, O_NONBLOCK);
    auto start = Clock::now(), window_start = start;
    // storage stays -1 until the probe's first full line arrives, so the first report shows -1.
    long frames = 0, window_frames = 0, storage = -1;
    double next_report = 0;
    std::string probe_text;
    std::printf("%8s %12s %12s %14s\n", "seconds", "frames/s", "RSS KiB", "string bytes");
    for (;;) {
        double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (elapsed >= next_report) {
            double window = std::chrono::duration<double>(Clock::now() - window_start).count();
            std::printf("%8.0f %12.2f %12ld %14ld\n", elapsed, window > 0 ? window_frames / window : 0.0,
                        status_field(child, "VmRSS:"), storage);
            std::fflush(stdout);
            window_start = Clock::now();
            window_frames = 0;
            next_report += 60;
        }
        // Tested after the report, so a run of 600 s still prints the row due at 600.
        if (elapsed >= seconds) break;
        pollfd fds[2] = {{master, POLLIN, 0}, {probe[0], POLLIN, 0}};
        // The 100 ms limit brings the loop back to the clock even when the child is silent.
        if (poll(fds, 2, 100) <= 0) continue;
        char buffer[8192];
        if (fds[0].revents & POLLIN) {
            // One read counts as one frame, whatever its size; output in the first half second is
            // drained but not counted.
            if (read(master, buffer, sizeof buffer) > 0 && elapsed > 0.5) {
                ++frames;
                ++window_frames;
            }
        }
        if (fds[1].revents & POLLIN) {
            ssize_t n = read(probe[0], buffer, sizeof buffer);
            if (n > 0) probe_text.append(buffer, size_t(n));
            // The pipe may deliver part of a line, so only the last complete one counts:
            // "120\n136\n14" sets storage to 136 and keeps "14" for the next read.
            size_t end = probe_text.rfind('\n');
            if (end != std::string::npos) {
                size_t begin = probe_text.rfind('\n', end - 1);
                storage = std::atol(probe_text.c_str() + (begin == std::string::npos ? 0 : begin + 1));
                probe_text.erase(0, end + 1);
            }
        }
    }
    // Escape lets the child finish by itself, so the status printed is its own; -1 means it did
    // not exit normally.
    if (write(master, "\x1b", 1) != 1) return 1;
    int status;
    waitpid(child, &status, 0);
    std::printf("frames: %ld in %.0f s; exit status %d\n", frames, seconds, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
