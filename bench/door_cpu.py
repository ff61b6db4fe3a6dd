#!/usr/bin/env python3
"""The door's processor time beside its floor's, per caller at full speed:
N callers of twad --door, N of bench/door_floor.cpp (the same job: a row a
frame on the clock's 10 ms marks, the question once a second) and N of a
second floor, each on a socket pair whose other end answers the position
question as a caller's terminal does, started spread over a frame, over
the same window; processor time from schedstat. The second floor against
the first is the bench's own error.

usage: door_cpu.py BUILD_DIR [CALLERS] [SECONDS] [ROUNDS]
"""
import os
import selectors
import socket
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from schedstat import processor_seconds  # noqa: E402

build = sys.argv[1]
callers = int(sys.argv[2]) if len(sys.argv) > 2 else 8
window = float(sys.argv[3]) if len(sys.argv) > 3 else 20
rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
programs = {"door": [os.path.join(build, "twad"), "--door"], "floor": [os.path.join(build, "door_floor")],
            "floor 2": [os.path.join(build, "door_floor")]}


def one_round():
    chosen = selectors.DefaultSelector()
    runs = {name: [] for name in programs}
    order = [name for _ in range(callers) for name in programs]
    for i, name in enumerate(order):
        ours, theirs = socket.socketpair()
        process = subprocess.Popen(programs[name], stdin=theirs, stdout=theirs)
        theirs.close()
        ours.setblocking(False)
        caller = {"process": process, "socket": ours, "tail": b"", "asked": 0, "frames": 0}
        chosen.register(ours, selectors.EVENT_READ, caller)
        runs[name].append(caller)
        time.sleep(0.1 / len(order))

    def pump(seconds):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            for key, _ in chosen.select(0.05):
                caller = key.data
                try:
                    data = caller["socket"].recv(65536)
                except BlockingIOError:
                    continue
                seen = caller["tail"] + data
                asked = seen.count(b"\x1b[6n")
                if asked:
                    caller["socket"].send(b"\x1b[21;1R" * asked)
                # A frame starts with its move to row 21; the tail is too
                # short to hold a move or a question already counted.
                caller["frames"] += seen.count(b"\x1b[21;")
                caller["tail"] = seen[-3:] if not seen.endswith(b"\x1b[6n") else b""

    pump(3)  # past the title
    before = {name: [processor_seconds(c["process"].pid) for c in cs] for name, cs in runs.items()}
    for cs in runs.values():
        for c in cs:
            c["frames"] = 0
    pump(window)
    after = {name: [processor_seconds(c["process"].pid) for c in cs] for name, cs in runs.items()}
    frames = {name: [c["frames"] for c in cs] for name, cs in runs.items()}
    for cs in runs.values():
        for c in cs:
            c["process"].kill()
            c["process"].wait()
            c["socket"].close()
    per_second = {name: statistics.median((a - b) / window * 1000 for a, b in zip(after[name], before[name]))
                  for name in runs}
    # Microseconds a frame: the door draws about 9.4 frames a second (its
    # clock's hundredths fall 0.10 or 0.11 s apart), the floor 10.
    per_frame = {name: statistics.median((a - b) * 1e6 / max(1, f)
                                         for a, b, f in zip(after[name], before[name], frames[name]))
                 for name in runs}
    return per_second, per_frame


outcomes = [one_round() for _ in range(rounds)]
results = [o[0] for o in outcomes]
frame_results = [o[1] for o in outcomes]
for name in programs:
    per = [r[name] for r in results]
    frame = [r[name] for r in frame_results]
    print(f"{name:8} ms of processor a second per caller: median {statistics.median(per):.3f} "
          f"({min(per):.3f}-{max(per):.3f}); a frame {statistics.median(frame):.1f} us")
ratios = [r["door"] / r["floor"] for r in results]
frame_ratios = [r["door"] / r["floor"] for r in frame_results]
errors = [r["floor 2"] / r["floor"] for r in results]
print(f"door / floor: {statistics.median(ratios):.2f} ({min(ratios):.2f}-{max(ratios):.2f}); "
      f"the bench's own error (floor 2 / floor): {statistics.median(errors):.2f} "
      f"({min(errors):.2f}-{max(errors):.2f}); {callers} callers of each, {window:.0f} s, {rounds} rounds")
print(f"door / floor per frame: {statistics.median(frame_ratios):.2f} "
      f"({min(frame_ratios):.2f}-{max(frame_ratios):.2f})")
