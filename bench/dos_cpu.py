#!/usr/bin/env python3
"""Runs TWAD.COM in DOSBox at cycles=max and prints the host processor share
DOSBox takes during the marquee.

usage: dos_cpu.py [TWAD.COM] [SECONDS]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

program = sys.argv[1] if len(sys.argv) > 1 else "build/dos/platform/dos/TWAD.COM"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
folder = tempfile.mkdtemp(prefix="twad-cpu-")
shutil.copy(program, os.path.join(folder, "TWAD.COM"))
with open(os.path.join(folder, "cpu.conf"), "w") as conf:
    conf.write("[sdl]\nusescancodes=false\n[dosbox]\nmachine=svga_s3\n[cpu]\ncycles=max\n")
    conf.write(f"[autoexec]\nmount c {folder}\nc:\nTWAD\n")
env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
dosbox = subprocess.Popen(["dosbox", "-conf", os.path.join(folder, "cpu.conf"), "-noconsole"],
                          env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
ticks = os.sysconf("SC_CLK_TCK")


def processor_seconds():
    with open(f"/proc/{dosbox.pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks


time.sleep(3)  # DOSBox starts, the title is drawn, the marquee runs
start_cpu, start = processor_seconds(), time.monotonic()
time.sleep(seconds)
used, wall = processor_seconds() - start_cpu, time.monotonic() - start
dosbox.kill()
dosbox.wait()
shutil.rmtree(folder)
print(f"DOSBox at cycles=max during the marquee: {100 * used / wall:.1f}% of one host core "
      f"({used:.2f} s in {wall:.1f} s)")
