#!/usr/bin/env python3
"""Runs twad.exe under wine beside its floor (floor.exe, built beside it:
exactly the job of a marquee frame in a console, a row of 80 cells every
0.1 s, and asleep on the console's input in between), and a second floor,
each on an 80 x 25 pseudo-terminal of its own, side by side over the same
window, and prints each one's own processor time during the marquee, as a
share of a host core and per frame drawn (twad.exe draws some 9.3 frames
a second, the floor 10), and the ratios of twad.exe's to the floor's, per
round and as the median of the rounds. Each runs as several instances at once (4
unless told), and a round takes the median of each one's instances; the
kinds' k-th instances share one processor of the host, and each instance
runs its own copy of its program. The second floor against the first is
the bench's own error: what the ratio reads when nothing differs; given
BESIDE.EXE (another build of twad.exe, say), that runs in its place and
its ratio to the floor is shown. A
program's own processor time is that of the process wine runs it in, every
thread, from schedstat. What serves it is measured beside: each
instance's console host (its conhost.exe, among the processes its wine
started), and each kind's wineserver, since each kind runs in a wine
prefix of its own (the kinds' instances share it).

usage: exe_cpu.py [BUILD_DIR] [SECONDS] [ROUNDS] [INSTANCES] [BESIDE.EXE]
(BUILD_DIR holds twad.exe and floor.exe: build/windows unless told;
cmake --build --preset windows --target twad_floor makes floor.exe.) The
wine prefixes are BUILD_DIR/bench-wineprefix-KIND, made on the first run.
"""
import fcntl
import os
import pty
import re
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

from schedstat import processor_seconds

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures"))
import fixtures  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "build/windows"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
instances = int(sys.argv[4]) if len(sys.argv) > 4 else 4
beside = sys.argv[5] if len(sys.argv) > 5 else None
SECOND = f"{beside} to the floor" if beside else "the second floor to the first"
os.environ.update(WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")


def prefix_of(name):
    """The kind's own wine prefix, made the first time."""
    prefix = os.path.abspath(os.path.join(build, "bench-wineprefix-" + name))
    if not os.path.isdir(prefix):
        subprocess.run(["wineboot", "-i"], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, WINEPREFIX=prefix))
    return prefix


def start(name, program, processor):
    """wine running its own copy of PROGRAM, on a pseudo-terminal and one
    processor; the pseudo-terminal's end, and the copy's folder."""
    folder = tempfile.mkdtemp(prefix="twad-exe-cpu-")
    copy = os.path.join(folder, name + ".exe")
    shutil.copy(program, copy)
    prefix = prefix_of(name)
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(1, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.sched_setaffinity(0, {processor})
        os.execvpe("wine", ["wine", copy], dict(os.environ, WINEPREFIX=prefix))
    return pid, master, folder


def program_process(folder, name):
    """The process wine runs the copy in: its command line names it, as a
    Windows path (64-bit wine) or as the Unix path it was given (wine32)."""
    copy = os.path.join(folder, name + ".exe")
    wanted = (("Z:" + copy.replace("/", "\\")).lower(), copy.lower())
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                    if cmdline.read().split(b"\0")[0].decode(errors="replace").lower() in wanted:
                        return int(entry)
            except OSError:
                pass
    return None


def processes_named(word, environment_prefix=None):
    """The processes whose command line names `word`, and, given a prefix,
    that run in it (their WINEPREFIX)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as cmdline:
                if word not in cmdline.read().decode(errors="replace").lower():
                    continue
            if environment_prefix is not None:
                with open(f"/proc/{entry}/environ", "rb") as environ:
                    if ("WINEPREFIX=" + environment_prefix).encode() not in environ.read().split(b"\0"):
                        continue
            found.append(int(entry))
        except OSError:
            pass
    return found


def session_of(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return int(stat.read().rsplit(")", 1)[1].split()[3])
    except (OSError, ValueError, IndexError):
        return None


def console_host(instance_pid):
    """The conhost.exe of the instance wine started on its own pseudo-
    terminal (its session, which pty.fork made)."""
    for pid in processes_named("conhost.exe"):
        if session_of(pid) == instance_pid:
            return pid
    return None


MESSAGE_ROW = " " * 80 + fixtures.marquee() + " " * 80
ROW_START = re.compile(rb"\r|\x1b\[21;1H")
CONTROL = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")


class Frames:
    """The marquee frames a console drew, counted by how far row 21 moved:
    twad.exe's message and the floor's x each go a column a frame, so a read
    that holds two frames, or half of one, still counts right. A console's
    row 21 comes as a carriage return or a move to its start, then its
    cells."""

    def __init__(self):
        self.pending = b""
        self.position = None
        self.count = 0

    def feed(self, data):
        pieces = ROW_START.split(self.pending + data)
        self.pending = pieces.pop()  # its row may not be whole yet
        for piece in pieces:
            row = CONTROL.sub("", piece.decode(errors="replace")).ljust(80)[:80]
            if row.strip() == "x":  # the floor's: round the row
                position, period = row.index("x"), 80
            else:
                position, period = MESSAGE_ROW.find(row), None
                if position <= 0:
                    continue  # not a row of the message, or an empty one
            if self.position is not None:
                step = position - self.position
                if period:
                    step %= period
                if 0 < step < 40:
                    self.count += step
            self.position = position


def drain(masters, written, frames):
    """Reads what the consoles wrote, so that no console waits on a full
    pseudo-terminal, and counts its bytes and frames."""
    for i, master in enumerate(masters):
        try:
            while True:
                chunk = os.read(master, 65536)
                if not chunk:
                    break
                written[i] += len(chunk)
                frames[i].feed(chunk)
        except (BlockingIOError, OSError):
            pass


def sleep_draining(masters, frames, duration):
    """Sleeps, draining; the bytes each console wrote meanwhile."""
    written = [0] * len(masters)
    until = time.monotonic() + duration
    while time.monotonic() < until:
        drain(masters, written, frames)
        time.sleep(0.05)
    return written


available = sorted(os.sched_getaffinity(0))
PROCESSORS = [available[(1 + k * len(available) // instances) % len(available)] for k in range(instances)]
KINDS = (("twad", os.path.join(build, "twad.exe")), ("floor", os.path.join(build, "floor.exe")),
         ("second", beside or os.path.join(build, "floor.exe")))
shares = {name: [] for name, _ in KINDS}
frame_rates = {name: [] for name, _ in KINDS}     # frames a second
per_frame = {name: [] for name, _ in KINDS}       # processor seconds a frame
console_shares = {name: [] for name, _ in KINDS}  # each instance's console host
server_shares = {name: [] for name, _ in KINDS}   # the kind's wineserver, an instance's part
for round_number in range(rounds):
    # Started in an order that turns each round.
    order = [(name, program, PROCESSORS[k]) for k in range(instances) for name, program in KINDS]
    order = order[round_number % len(order):] + order[:round_number % len(order)]
    running = []
    for name, program, processor in order:
        pid, master, folder = start(name, program, processor)
        os.set_blocking(master, False)
        running.append((name, pid, master, folder))
    masters = [master for _, _, master, _ in running]
    frames = [Frames() for _ in running]
    # wine starts each, the title is drawn and left for the marquee.
    processes = [None] * len(running)
    for _ in range(600):
        processes = [process or program_process(folder, name)
                     for process, (name, _, _, folder) in zip(processes, running)]
        if all(processes):
            break
        sleep_draining(masters, frames, 0.1)
    if not all(processes):
        sys.exit("wine did not start every program")
    sleep_draining(masters, frames, 6)
    hosts = [console_host(pid) for _, pid, _, _ in running]
    servers = {name: processes_named("wineserver", prefix_of(name)) for name, _ in KINDS}
    def seconds_of(pids):
        return sum(processor_seconds(pid) for pid in pids if pid)
    before = [processor_seconds(process) for process in processes]
    hosts_before = [seconds_of([host]) for host in hosts]
    servers_before = {name: seconds_of(pids) for name, pids in servers.items()}
    frames_before = [f.count for f in frames]
    began = time.monotonic()
    written = sleep_draining(masters, frames, seconds)
    wall = time.monotonic() - began
    taken = {name: [] for name, _ in KINDS}
    drawn = {name: [] for name, _ in KINDS}
    each_frame = {name: [] for name, _ in KINDS}
    for (name, pid, master, folder), process, start_seconds, counted, start_count in zip(
            running, processes, before, frames, frames_before):
        used = processor_seconds(process) - start_seconds
        taken[name].append(used / wall)
        drawn[name].append((counted.count - start_count) / wall)
        if counted.count > start_count:
            each_frame[name].append(used / (counted.count - start_count))
    for (name, *_), host, start_seconds in zip(running, hosts, hosts_before):
        console_shares[name].append((seconds_of([host]) - start_seconds) / wall)
    for name, pids in servers.items():
        server_shares[name].append((seconds_of(pids) - servers_before[name]) / wall / instances)
    # Each console's bytes a second over the window: a program that stopped
    # drawing would show as none.
    rates = {name: statistics.median(w / wall for (n, *_), w in zip(running, written) if n == name)
             for name, _ in KINDS}
    for (name, pid, master, folder), process in zip(running, processes):
        for victim in (process, pid):
            try:
                os.kill(victim, signal.SIGKILL)
            except ProcessLookupError:
                pass
        os.waitpid(pid, 0)
        os.close(master)
        shutil.rmtree(folder)
    for name in taken:
        shares[name].append(statistics.median(taken[name]))
        frame_rates[name].append(statistics.median(drawn[name]))
        if not each_frame[name]:
            sys.exit(f"no frame of {name} was seen")
        per_frame[name].append(statistics.median(each_frame[name]))
    print(f"round {round_number + 1}: twad.exe {100 * shares['twad'][-1]:.3f}% of a host core, "
          f"the floor {100 * shares['floor'][-1]:.3f}%, ratio {shares['twad'][-1] / shares['floor'][-1]:.2f}, "
          f"{SECOND} {shares['second'][-1] / shares['floor'][-1]:.2f}; "
          f"their consoles wrote {rates['twad']:.0f}, {rates['floor']:.0f} and {rates['second']:.0f} bytes a second "
          f"in {frame_rates['twad'][-1]:.2f}, {frame_rates['floor'][-1]:.2f} and {frame_rates['second'][-1]:.2f} "
          f"frames; a frame {1e6 * per_frame['twad'][-1]:.0f}, {1e6 * per_frame['floor'][-1]:.0f} and "
          f"{1e6 * per_frame['second'][-1]:.0f} us, ratio {per_frame['twad'][-1] / per_frame['floor'][-1]:.2f}",
          flush=True)
for name, _ in KINDS:
    subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=prefix_of(name)))
ratios = [t / f for t, f in zip(shares["twad"], shares["floor"])]
errors = [s / f for s, f in zip(shares["second"], shares["floor"])]
print(f"twad.exe under wine during the marquee, {rounds} rounds of {seconds:.0f} s, {instances} of each side by side: "
      f"twad.exe {100 * statistics.median(shares['twad']):.3f}% of a host core, "
      f"the floor {100 * statistics.median(shares['floor']):.3f}%; "
      f"ratio {statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f}); "
      f"{SECOND} {statistics.median(errors):.2f} ({min(errors):.2f}-{max(errors):.2f})"
      + ("" if beside else ", the bench's own error"))
frame_ratios = [t / f for t, f in zip(per_frame["twad"], per_frame["floor"])]
frame_errors = [s / f for s, f in zip(per_frame["second"], per_frame["floor"])]
print(f"a frame: twad.exe {1e6 * statistics.median(per_frame['twad']):.0f} us of processor time, "
      f"the floor {1e6 * statistics.median(per_frame['floor']):.0f} us "
      f"({statistics.median(frame_rates['twad']):.2f} and {statistics.median(frame_rates['floor']):.2f} frames a second); "
      f"ratio {statistics.median(frame_ratios):.2f} ({min(frame_ratios):.2f}-{max(frame_ratios):.2f}); "
      f"{SECOND} {statistics.median(frame_errors):.2f} ({min(frame_errors):.2f}-{max(frame_errors):.2f})")
consoles = {name: statistics.median(values) if values else 0.0 for name, values in console_shares.items()}
served = {name: statistics.median(values) if values else 0.0 for name, values in server_shares.items()}
rate = {name: statistics.median(values) for name, values in frame_rates.items()}
print("what serves them, an instance's share of a host core: console host twad.exe "
      f"{100 * consoles['twad']:.3f}%, the floor {100 * consoles['floor']:.3f}%, the second {100 * consoles['second']:.3f}% "
      f"({1e6 * consoles['twad'] / rate['twad']:.0f}, {1e6 * consoles['floor'] / rate['floor']:.0f} and "
      f"{1e6 * consoles['second'] / rate['second']:.0f} us a frame); "
      f"wineserver twad.exe {100 * served['twad']:.3f}%, the floor {100 * served['floor']:.3f}%, "
      f"the second {100 * served['second']:.3f}%")
