#!/usr/bin/env python3
"""Counts the instructions DOSBox emulates for a marquee frame of TWAD.COM,
function by function. Runs TWAD.COM under DOSBox's debugger (Debian's
dosbox-debug, headless, its console in a tmux session), stops at the
marquee's first key check (interrupt 16h), logs the next INSTRUCTIONS
instructions and reads the log: frames are the keyboard service's calls
(one key check a frame), and each logged address of the program's segment
is put to a function by the link map and the objects' symbols.

usage: dos_frame_trace.py [BUILD_DIR] [INSTRUCTIONS]   (build/dos, 300000)
needs: dosbox-debug, tmux, binutils
"""
import bisect
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/dos"
count = int(sys.argv[2]) if len(sys.argv) > 2 else 300000
dos_folder = os.path.join(build, "platform/dos")
SESSION = f"twad-trace-{os.getpid()}"


def symbols():
    """(address, name) of every code label in TWAD.COM, sorted: each
    section the link map places, with the labels its object holds in it."""
    found, tables = [], {}
    with open(os.path.join(dos_folder, "TWAD.map")) as link_map:
        for line in link_map:
            m = re.match(r"^ (\.text\S*)\s+0x([0-9a-f]+)\s+0x[0-9a-f]+\s+(\S+)", line)
            if not m:
                continue
            section, base, member = m.group(1), int(m.group(2), 16), m.group(3)
            if member not in tables:
                archive = re.match(r"(.*\.a)\((.*)\)", member)
                if archive:  # a member of a library: take it out to read it
                    data = subprocess.run(["ar", "p", os.path.join(dos_folder, archive.group(1)), archive.group(2)],
                                          capture_output=True, check=True).stdout
                    path = os.path.join(work, archive.group(2))
                    with open(path, "wb") as out:
                        out.write(data)
                else:
                    path = os.path.join(dos_folder, member)
                tables[member] = subprocess.run(["objdump", "-t", "-C", path], capture_output=True, text=True).stdout
            for entry in tables[member].splitlines():
                # value, flags, section, size, name: "00000129 g     F .text\t00000032 name"
                e = re.match(r"^([0-9a-f]{8}) (.{7}) (\S+)\t[0-9a-f]+ (.+)$", entry)
                if e and e.group(3) == section and "d" not in e.group(2):
                    found.append((base + int(e.group(1), 16), e.group(4)))
    return sorted(found)


def tmux(*arguments):
    subprocess.run(["tmux", *arguments], check=True)


def log_when_still(log, settle=3.0):
    """Waits until the log stops growing."""
    size = -1
    while True:
        time.sleep(settle)
        now = os.path.getsize(log) if os.path.exists(log) else 0
        if now == size and now > 0:
            return
        size = now


work = tempfile.mkdtemp(prefix="twad-trace-")
try:
    shutil.copy(os.path.join(dos_folder, "TWAD.COM"), work)
    with open(os.path.join(work, "trace.conf"), "w") as conf:
        conf.write("[sdl]\nusescancodes=false\n[dosbox]\nmachine=svga_s3\n[cpu]\ncycles=max\n")
        conf.write(f"[autoexec]\nmount c {work}\nc:\ndebug TWAD.COM\n")
    command = (f"cd {work} && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
               "dosbox-debug -conf trace.conf -noconsole; sleep 600")
    tmux("new-session", "-d", "-s", SESSION, "-x", "160", "-y", "50", command)
    time.sleep(4)  # DOSBox starts and the debugger stops at the program's first instruction
    tmux("send-keys", "-t", SESSION, "BPINT 16", "Enter")
    time.sleep(0.5)
    tmux("send-keys", "-t", SESSION, "F5")  # the title runs; the marquee's first key check stops it
    time.sleep(10)
    tmux("send-keys", "-t", SESSION, "BPDEL *", "Enter")
    time.sleep(0.5)
    tmux("send-keys", "-t", SESSION, f"LOG {count}", "Enter")
    log = os.path.join(work, "LOGCPU.TXT")
    log_when_still(log)
    subprocess.run(["tmux", "kill-session", "-t", SESSION])

    table = symbols()
    addresses = [a for a, _ in table]
    own = collections.Counter()
    outside = frames = dos_calls = ticks = 0
    segment = None
    with open(log, errors="replace") as lines:
        for line in lines:
            where = line[:13]
            if "callback" in line:
                frames += "(Keyboard)" in line
                dos_calls += "(DOS Int 21)" in line
                ticks += "(IRQ 0 Clock)" in line
            segment = segment or where[:4]  # the log starts in the program, at the key check
            if where[:4] != segment:
                outside += 1
                continue
            i = bisect.bisect_right(addresses, int(where[5:13], 16)) - 1
            own[table[i][1] if i >= 0 else "?"] += 1
    if frames == 0:
        sys.exit("no key check in the log: the marquee was not reached")
    total = sum(own.values())
    print(f"{frames} frames, {ticks / frames:.2f} timer ticks and {dos_calls / frames:.2f} DOS calls a frame")
    print(f"instructions a frame: TWAD.COM's own {total / frames:.0f}, DOS's and the BIOS's {outside / frames:.0f}")
    for name, n in own.most_common(15):
        print(f"{n / frames:8.1f}  {name}")
finally:
    subprocess.run(["tmux", "kill-session", "-t", SESSION], stderr=subprocess.DEVNULL)
    shutil.rmtree(work, ignore_errors=True)
