#!/usr/bin/env python3
"""Runs TWAD.COM in DOSBox at cycles=max beside a floor, a program that only
halts in a loop (HLT; JMP back: F4 EB FD), each in a DOSBox of its own,
side by side over the same window, and prints the share of a host core
each DOSBox takes during the marquee and their ratio, per round and as the
median of the rounds. Each runs in several DOSBoxes at once (4 unless
told), and a round takes the median of each one's instances. The kinds'
k-th instances share one processor of the host, so that they run under
the same conditions (its clock, its caches, its other work), and the
instances' processors are spread over the host. A second halting loop
beside them is the bench's own error: what the ratio reads when nothing
differs; given BESIDE.COM (another build of TWAD.COM, say), that runs in
its place and its ratio is shown. Processor time is read from schedstat,
every thread of each DOSBox, in nanoseconds.

usage: dos_cpu.py [TWAD.COM] [SECONDS] [ROUNDS] [INSTANCES] [CYCLES] [BESIDE.COM]
(CYCLES as DOSBox takes it, "max" unless told: "fixed 50000", say)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from schedstat import processor_seconds

program = sys.argv[1] if len(sys.argv) > 1 else "build/dos/platform/dos/TWAD.COM"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
instances = int(sys.argv[4]) if len(sys.argv) > 4 else 4
cycles = sys.argv[5] if len(sys.argv) > 5 else "max"
beside = sys.argv[6] if len(sys.argv) > 6 else None
HALT_LOOP = bytes([0xF4, 0xEB, 0xFD])
env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")


def start(name, contents, processor):
    """A DOSBox running NAME.COM from a folder of its own, on one processor."""
    folder = tempfile.mkdtemp(prefix="twad-cpu-")
    with open(os.path.join(folder, name + ".COM"), "wb") as com:
        com.write(contents)
    with open(os.path.join(folder, "cpu.conf"), "w") as conf:
        conf.write(f"[sdl]\nusescancodes=false\n[dosbox]\nmachine=svga_s3\n[cpu]\ncycles={cycles}\n")
        # A program that ends leaves DOSBox's prompt, which is busy: the
        # file it leaves says so, and the round is not measured.
        conf.write(f"[autoexec]\nmount c {folder}\nc:\n{name}\necho ended> ENDED.TXT\n")
    process = subprocess.Popen(["dosbox", "-conf", os.path.join(folder, "cpu.conf"), "-noconsole"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=lambda: os.sched_setaffinity(0, {processor}))
    return process, folder


available = sorted(os.sched_getaffinity(0))
PROCESSORS = [available[(1 + k * len(available) // instances) % len(available)] for k in range(instances)]
twad = open(program, "rb").read()
KINDS = (("TWAD", twad), ("HALT", HALT_LOOP), ("SECOND", open(beside, "rb").read() if beside else HALT_LOOP))
SECOND = f"{beside} to the halting loop" if beside else "the second loop to the first"
shares = {name: [] for name, _ in KINDS}
for round_number in range(rounds):
    # Each kind in several DOSBoxes, started in an order that turns each
    # round; a kind's share in a round is the median of its instances'.
    order = [(name, contents, PROCESSORS[k % len(PROCESSORS)]) for k in range(instances) for name, contents in KINDS]
    order = order[round_number % len(order):] + order[:round_number % len(order)]
    running = [(name, start(name, contents, processor)) for name, contents, processor in order]
    time.sleep(3)  # DOSBox starts, the title is drawn, the marquee runs
    before = [processor_seconds(process.pid) for _, (process, _) in running]
    began = time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - began
    taken = {name: [] for name, _ in KINDS}
    ended = [name for name, (_, folder) in running if os.path.exists(os.path.join(folder, "ENDED.TXT"))]
    for (name, (process, folder)), start_seconds in zip(running, before):
        taken[name].append((processor_seconds(process.pid) - start_seconds) / wall)
        process.kill()
        process.wait()
        shutil.rmtree(folder)
    if ended:
        sys.exit(f"round {round_number + 1}: {', '.join(sorted(set(ended)))} ended before the window did; "
                 "nothing measured")
    for name in taken:
        shares[name].append(statistics.median(taken[name]))
    print(f"round {round_number + 1}: TWAD.COM {100 * shares['TWAD'][-1]:.2f}% of a host core, "
          f"the halting loop {100 * shares['HALT'][-1]:.2f}%, ratio {shares['TWAD'][-1] / shares['HALT'][-1]:.2f}, "
          f"{SECOND} {shares['SECOND'][-1] / shares['HALT'][-1]:.2f}")
ratios = [t / h for t, h in zip(shares["TWAD"], shares["HALT"])]
errors = [s / h for s, h in zip(shares["SECOND"], shares["HALT"])]
print(f"DOSBox at cycles={cycles} during the marquee, {rounds} rounds of {seconds:.0f} s, {instances} of each side by side: "
      f"TWAD.COM {100 * statistics.median(shares['TWAD']):.2f}% of a host core, "
      f"the halting loop {100 * statistics.median(shares['HALT']):.2f}%; "
      f"ratio {statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f}); "
      f"{SECOND} {statistics.median(errors):.2f} ({min(errors):.2f}-{max(errors):.2f})"
      + ("" if beside else ", the bench's own error"))
