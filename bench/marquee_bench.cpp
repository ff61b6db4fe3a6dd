// What the terminal program costs, against the floor of its job.
//
// 1. The marquee: in each of several rounds, several instances of twad and
//    of the floor (bench/floor.cpp: 9 bytes every 0.11 s, asleep in ppoll on
//    the keyboard, raw mode) run side by side, each exec'd on an 80 x 25
//    pseudo-terminal with the same environment. Over one window of the
//    marquee, a whole pass long, it takes each process's processor time
//    from schedstat (every thread), its wake-ups, the frames that reached
//    the terminal and their bytes. The ratio is twad's median over the
//    floor's median, per round; the report gives the median of the rounds
//    and their spread.
// 2. A resize storm: two twads side by side, one of them resized 100 times
//    a second for 10 seconds: bytes and processor time against the calm
//    one, and whether the picture after the storm is the calm one's.
// 3. The start-up: exec to the complete title, in time and processor time,
//    beside the floor's first frame.
// 4. Escape 0.3 s after a 200-character paste: how long the closing takes to
//    come.
//
// usage: twad_bench [PROGRAM [WINDOW_SECONDS [ROUNDS [INSTANCES]]]]
// (a window of 0 measures the start-up and the paste alone)
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/terminal/libvterm_reader.h"
#include "proc_status.h"
#include "pty_spawn.h"

using Clock = std::chrono::steady_clock;

namespace {

char TERM_SETTING[] = "TERM=xterm";
char LANG_SETTING[] = "LANG=C.UTF-8";
char* const ENVIRONMENT[] = {TERM_SETTING, LANG_SETTING, nullptr};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor time of every thread of a process, in seconds.
double processor_seconds(pid_t pid) {
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (directory == nullptr) return -1;
    double total = 0;
    while (dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        double nanoseconds = 0;
        if (schedstat >> nanoseconds) total += nanoseconds / 1e9;
    }
    closedir(directory);
    return total;
}

struct Process {
    pid_t pid = -1;
    int master = -1;
    std::string output;              // everything read
    std::vector<Clock::time_point> reads;  // when each read came
    std::vector<size_t> read_ends;
    // At the window's start and end.
    double processor[2] = {0, 0};
    long wake_ups[2] = {0, 0};
    size_t bytes[2] = {0, 0};
    size_t read_count[2] = {0, 0};
};

Process start(const char* program) {
    Process p;
    p.pid = spawn_in_pty(program, &p.master, -1, nullptr, ENVIRONMENT);
    return p;
}

// Reads what every process wrote, for about the time given.
void pump(std::vector<Process*>& processes, int milliseconds) {
    auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        std::vector<pollfd> fds;
        for (Process* p : processes) fds.push_back(pollfd{p->master, POLLIN, 0});
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        if (poll(fds.data(), fds.size(), left > 0 ? left : 0) <= 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            char buffer[65536];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) continue;
            processes[i]->output.append(buffer, size_t(n));
            processes[i]->reads.push_back(Clock::now());
            processes[i]->read_ends.push_back(processes[i]->output.size());
        }
    } while (Clock::now() < until);
}

void mark(Process& p, int at) {
    p.processor[at] = processor_seconds(p.pid);
    p.wake_ups[at] = status_field(p.pid, "voluntary_ctxt_switches:");
    p.bytes[at] = p.output.size();
    p.read_count[at] = p.reads.size();
}

void finish(Process& p) {
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
    close(p.master);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string spread(const std::vector<double>& values, const char* format) {
    if (values.empty()) return "-";
    char text[96];
    std::snprintf(text, sizeof text, format, *std::min_element(values.begin(), values.end()),
                  *std::max_element(values.begin(), values.end()));
    return text;
}

bool title_complete(const Process& p) { return p.output.find("\x1b[?2026l") != std::string::npos; }

// Copies of a program, one for each instance: processes of one file share
// its pages, so one would find the caches warm from another that ran the
// same code a moment before, which no user's single copy does.
struct Copies {
    std::filesystem::path folder;
    std::vector<std::string> paths;
    Copies(const char* program, int count, const char* name) {
        char pattern[] = "/tmp/twad_bench_XXXXXX";
        folder = mkdtemp(pattern);
        for (int i = 0; i < count; ++i) {
            std::filesystem::path copy = folder / (std::string(name) + "-" + std::to_string(i + 1));
            std::filesystem::copy_file(program, copy);
            paths.push_back(copy.string());
        }
    }
    Copies(const Copies&) = delete;
    ~Copies() { std::filesystem::remove_all(folder); }
};

// The processor time a process spent over the window.
double processor_in_window(const Process& p) { return p.processor[1] - p.processor[0]; }

// One side of the marquee's comparison: its copies, and this round's
// processes of them.
struct Side {
    Copies copies;
    std::vector<Process> processes;
    std::vector<double> processor() const {
        std::vector<double> seconds;
        for (const Process& p : processes) seconds.push_back(processor_in_window(p));
        return seconds;
    }
    // Over the frames each drew in the window: twad draws 9.4 a second
    // (its clock's hundredths fall 0.10 or 0.11 s apart), the floor 9.1.
    std::vector<double> processor_per_frame() const {
        std::vector<double> seconds;
        for (const Process& p : processes)
            seconds.push_back(processor_in_window(p) / double(std::max<size_t>(1, p.read_count[1] - p.read_count[0])));
        return seconds;
    }
};

// 1. The marquee against the floor.
void marquee(const char* program, const char* floor, double window, int rounds, int instances) {
    std::vector<double> ratios, self_ratios, twad_shares, floor_shares, frames_per_second, mean_intervals,
        bytes_per_frame, wake_ups;
    std::vector<double> intervals, all_twad, all_floor, frame_ratios;
    Side sides[] = {{Copies(program, instances, "twad"), {}}, {Copies(floor, instances, "floor"), {}},
                    {Copies(floor, instances, "second_floor"), {}}};
    Side &twads = sides[0], &floors = sides[1], &second_floors = sides[2];
    for (int round = 0; round < rounds; ++round) {
        // Each process runs its own copy, and the starts are spread over a
        // frame's period, so that no two wake at once; each round starts
        // the three sides in another order, so that none always follows the
        // same one. The second floor against the first shows how far the
        // bench itself can be trusted.
        std::vector<Process*> all;
        for (Side& side : sides) {
            side.processes.clear();
            side.processes.reserve(size_t(instances));
        }
        int gap = std::max(1, 110 / (3 * instances));  // milliseconds
        for (int i = 0; i < instances; ++i) {
            for (int k = 0; k < 3; ++k) {
                Side& side = sides[(k + round) % 3];
                side.processes.push_back(start(side.copies.paths[size_t(i)].c_str()));
                all.push_back(&side.processes.back());
                pump(all, gap);
            }
        }
        pump(all, 1000);  // the title, and the marquee under way
        for (Process* p : all) mark(*p, 0);
        pump(all, int(window * 1000));
        for (Process* p : all) mark(*p, 1);
        std::vector<double> twad_cpu = twads.processor(), floor_cpu = floors.processor();
        for (const Process& p : twads.processes) {
            twad_shares.push_back(100 * processor_in_window(p) / window);
            size_t frames = p.read_count[1] - p.read_count[0];
            frames_per_second.push_back(double(frames) / window);
            mean_intervals.push_back(window / double(frames));
            bytes_per_frame.push_back(double(p.bytes[1] - p.bytes[0]) / double(frames));
            wake_ups.push_back(double(p.wake_ups[1] - p.wake_ups[0]) / window);
            for (size_t r = p.read_count[0] + 1; r < p.read_count[1]; ++r)
                intervals.push_back(std::chrono::duration<double>(p.reads[r] - p.reads[r - 1]).count());
        }
        for (double cpu : floor_cpu) floor_shares.push_back(100 * cpu / window);
        ratios.push_back(median(twad_cpu) / median(floor_cpu));
        frame_ratios.push_back(median(twads.processor_per_frame()) / median(floors.processor_per_frame()));
        self_ratios.push_back(median(second_floors.processor()) / median(floor_cpu));
        all_twad.insert(all_twad.end(), twad_cpu.begin(), twad_cpu.end());
        all_floor.insert(all_floor.end(), floor_cpu.begin(), floor_cpu.end());
        for (Process* p : all) finish(*p);
    }
    std::sort(intervals.begin(), intervals.end());
    auto at = [&](double q) { return intervals.empty() ? 0.0 : intervals[size_t(q * double(intervals.size() - 1))]; };
    size_t short_frames = size_t(std::count_if(intervals.begin(), intervals.end(), [](double t) { return t < 0.105; }));
    std::printf("marquee: %d rounds of %d twad, %d floor and %d second floor side by side, each its own"
                " copy, their starts spread over a frame, %.0f s windows, TERM=xterm\n",
                rounds, instances, instances, instances, window);
    std::printf("  processor: twad %.3f%% of a core (%s), floor %.3f%% (%s)\n", median(twad_shares),
                spread(twad_shares, "%.3f-%.3f").c_str(), median(floor_shares),
                spread(floor_shares, "%.3f-%.3f").c_str());
    std::printf("  ratio to the floor: %.2f, the median of the rounds' (%s); all instances pooled: %.2f\n",
                median(ratios), spread(ratios, "%.2f-%.2f").c_str(), median(all_twad) / median(all_floor));
    std::printf("  per frame: %.2f, the median of the rounds' (%s)\n", median(frame_ratios),
                spread(frame_ratios, "%.2f-%.2f").c_str());
    std::printf("  the second floor to the first: %.2f (%s), the bench's own error\n", median(self_ratios),
                spread(self_ratios, "%.2f-%.2f").c_str());
    std::printf("  wake-ups: %.1f a second\n", median(wake_ups));
    std::printf("  frames: %.2f a second, mean interval %.4f s; intervals min %.3f median %.3f p99 %.3f max %.3f s,"
                " %.0f%% under 0.105 s\n",
                median(frames_per_second), median(mean_intervals), at(0), at(0.5), at(0.99), at(1),
                intervals.empty() ? 0.0 : 100.0 * double(short_frames) / double(intervals.size()));
    std::printf("  bytes per frame: %.2f (%s)\n", median(bytes_per_frame), spread(bytes_per_frame, "%.2f-%.2f").c_str());
}

// The picture a libvterm terminal shows after the output, but row 21 (the
// marquee's, at whatever step), as text and colours.
std::string picture_without_row_21(const std::string& output) {
    LibvtermReader terminal(25, 80);
    terminal.feed(output);
    std::string picture;
    for (int row = 1; row <= 25; ++row) {
        if (row == 21) continue;
        for (int column = 1; column <= 80; ++column) {
            ShownCell cell = terminal.cell(row, column);
            picture += std::to_string(cell.glyph) + "/" + std::to_string(cell.foreground) + "/" +
                       std::to_string(cell.background) + " ";
        }
    }
    return picture;
}

// 2. A resize storm against a calm window.
void resize_storm(const char* program) {
    Copies copies(program, 2, "twad");
    Process calm = start(copies.paths[0].c_str()), storm = start(copies.paths[1].c_str());
    std::vector<Process*> both{&calm, &storm};
    pump(both, 1000);
    mark(calm, 0);
    mark(storm, 0);
    auto begin = Clock::now();
    for (int change = 0; change < 1000; ++change) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = change % 2 == 0 ? 81 : 80;
        ioctl(storm.master, TIOCSWINSZ, &size);  // the terminal signals the change
        auto next = begin + std::chrono::milliseconds(10 * (change + 1));
        pump(both, int(std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count())));
    }
    mark(calm, 1);
    mark(storm, 1);
    pump(both, 300);  // the last repaint
    double calm_cpu = processor_in_window(calm), storm_cpu = processor_in_window(storm);
    double seconds = seconds_since(begin);
    std::printf("resize storm: 100 changes a second for %.1f s\n", seconds);
    std::printf("  written: %zu bytes (calm window %zu)\n", storm.bytes[1] - storm.bytes[0],
                calm.bytes[1] - calm.bytes[0]);
    std::printf("  processor: %.3f%% of a core, %.1f times the calm window's %.3f%%\n", 100 * storm_cpu / seconds,
                calm_cpu > 0 ? storm_cpu / calm_cpu : 0.0, 100 * calm_cpu / seconds);
    bool same = picture_without_row_21(storm.output) == picture_without_row_21(calm.output);
    std::printf("  the picture after it: %s\n", same ? "the calm one's" : "DIFFERENT from the calm one's");
    finish(calm);
    finish(storm);
}

// 3. From exec to the complete title, beside the floor's first frame: the
// runs take turns, so that both see the machine alike.
bool first_frame(const Process& p) { return !p.output.empty(); }

void startup(const char* program, const char* floor, int runs) {
    struct Side {
        const char* path;
        bool (*done)(const Process&);
        std::vector<double> times, processor;
    } sides[2] = {{program, title_complete, {}, {}}, {floor, first_frame, {}, {}}};
    for (int run = 0; run < runs; ++run) {
        for (Side& side : sides) {
            auto begin = Clock::now();
            Process p = start(side.path);
            std::vector<Process*> one{&p};
            while (!side.done(p) && seconds_since(begin) < 5) pump(one, 1);
            side.times.push_back(p.reads.empty() ? 5000.0
                                                 : 1000 * std::chrono::duration<double>(p.reads.back() - begin).count());
            side.processor.push_back(1000 * processor_seconds(p.pid));
            finish(p);
        }
    }
    std::printf("start-up: exec to the complete title %.2f ms (%s), processor %.2f ms (%s), %d runs\n",
                median(sides[0].times), spread(sides[0].times, "%.2f-%.2f").c_str(), median(sides[0].processor),
                spread(sides[0].processor, "%.2f-%.2f").c_str(), runs);
    std::printf("  the floor's first frame %.2f ms (%s), processor %.2f ms (%s): ratio %.2f, processor %.2f\n",
                median(sides[1].times), spread(sides[1].times, "%.2f-%.2f").c_str(), median(sides[1].processor),
                spread(sides[1].processor, "%.2f-%.2f").c_str(), median(sides[0].times) / median(sides[1].times),
                median(sides[0].processor) / median(sides[1].processor));
}

// 4. Escape 0.3 s after a 200-character paste.
void escape_after_paste(const char* program) {
    Process p = start(program);
    std::vector<Process*> one{&p};
    pump(one, 2000);
    std::string paste(200, 'p');
    if (write(p.master, paste.data(), paste.size()) != ssize_t(paste.size())) return;
    pump(one, 300);
    if (write(p.master, "\x1b", 1) != 1) return;
    size_t before = p.output.size();
    auto escape = Clock::now();
    while (p.output.find("The Thistlewickharbor BBS", before) == std::string::npos && seconds_since(escape) < 10)
        pump(one, 5);
    std::printf("escape 0.3 s after a 200-character paste: the closing came %.2f s later\n", seconds_since(escape));
    finish(p);
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argc > 1 ? argv[1] : TWAD_PATH;
    double window = argc > 2 ? std::atof(argv[2]) : 34.0;  // a whole pass: 315 frames
    int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    int instances = argc > 4 ? std::atoi(argv[4]) : 8;
    signal(SIGPIPE, SIG_IGN);
    if (window > 0) {  // 0: the start-up and the paste alone
        marquee(program, FLOOR_PATH, window, rounds, instances);
        resize_storm(program);
    }
    startup(program, FLOOR_PATH, 15);
    escape_after_paste(program);
    return 0;
}
