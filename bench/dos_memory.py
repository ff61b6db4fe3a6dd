#!/usr/bin/env python3
"""The free memory TWAD.COM needs: runs it in DOSBox under the tests' SQUEEZE,
which leaves it a block of the paragraphs given, with an Escape typed
ahead, and halves the range until it finds the fewest paragraphs with
which the credits come up (fewer: "Out of memory").

usage: dos_memory.py [BUILD_DIR]   (the dos preset's build, with its tests)
"""
import os
import shutil
import subprocess
import sys
import tempfile

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build/dos"


def run(paragraphs):
    """Whether the run came to the credits, and what it wrote."""
    folder = tempfile.mkdtemp(prefix="twad-mem-")
    for name, path in {"TWAD.COM": "platform/dos/TWAD.COM", "KEYSTUFF.COM": "tests/dos/KEYSTUFF.COM",
                       "SQUEEZE.COM": "tests/dos/SQUEEZE.COM", "DUMP.COM": "tests/dos/DUMP.COM"}.items():
        shutil.copy(os.path.join(BUILD, path), os.path.join(folder, name))
    lines = ["@echo off", f"mount c {folder}", "c:", "KEYSTUFF 011B", f"SQUEEZE {paragraphs:X} > OUT.TXT", "DUMP", "exit"]
    with open(os.path.join(folder, "t.conf"), "w") as conf:
        conf.write("[sdl]\nusescancodes=false\n[dosbox]\nmachine=svga_s3\n[cpu]\ncycles=auto\n[autoexec]\n" + "\n".join(lines) + "\n")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    subprocess.run(["dosbox", "-conf", os.path.join(folder, "t.conf"), "-noconsole"], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=90)
    out = open(os.path.join(folder, "OUT.TXT"), "rb").read()
    screen = open(os.path.join(folder, "SCREEN.BIN"), "rb").read()
    text1 = bytes(screen[c * 2] for c in range(80))
    shutil.rmtree(folder)
    ran = text1.startswith(b"artwork & coding by")
    return ran, out


lo, hi = 0x400, 0xC00  # paragraphs: 16 KiB fails, 48 KiB runs
if run(lo)[0] or not run(hi)[0]:
    sys.exit("16 KiB should fail and 48 KiB run")
while hi - lo > 1:
    mid = (lo + hi) // 2
    ok, out = run(mid)
    print(f"{mid:X} ({mid*16} bytes): {'runs' if ok else 'fails: ' + out.decode(errors='replace').strip()}", flush=True)
    if ok: hi = mid
    else: lo = mid
print(f"runs from {hi:X} paragraphs ({hi*16} bytes), fails at {lo:X} ({lo*16} bytes)")
