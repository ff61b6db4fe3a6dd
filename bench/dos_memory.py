#!/usr/bin/env python3
"""The free memory TWAD.COM needs: runs it in DOSBox under the tests' SQUEEZE,
which leaves it a block of the paragraphs given, with an Escape typed
ahead, and halves the range until it finds the fewest paragraphs with
which the credits come up (fewer: "Out of memory").

usage: dos_memory.py [BUILD_DIR]   (the dos preset's build, with its tests)
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "dos"))
import dosbox_test  # noqa: E402  (its DOSBox runs and screen dumps)

dosbox_test.BUILD = sys.argv[1] if len(sys.argv) > 1 else "build/dos"


def run(paragraphs):
    """Whether the run came to the credits, and what it wrote."""
    folder = dosbox_test.run_dos(["KEYSTUFF " + dosbox_test.ESCAPE, f"SQUEEZE {paragraphs:X} > OUT.TXT", "DUMP"])
    out = dosbox_test.read(folder, "OUT.TXT")
    screen = dosbox_test.Screen(dosbox_test.read(folder, "SCREEN.BIN"))
    shutil.rmtree(folder)
    return screen.text(1).startswith(b"artwork & coding by"), out


lo, hi = 0x900, 0xFFF  # paragraphs: 36 KiB fails, all but 16 bytes of 64 KiB runs
if run(lo)[0] or not run(hi)[0]:
    sys.exit("36 KiB should fail and 64 KiB run")
while hi - lo > 1:
    mid = (lo + hi) // 2
    ok, out = run(mid)
    print(f"{mid:X} ({mid*16} bytes): {'runs' if ok else 'fails: ' + out.decode(errors='replace').strip()}", flush=True)
    if ok: hi = mid
    else: lo = mid
print(f"runs from {hi:X} paragraphs ({hi*16} bytes), fails at {lo:X} ({lo*16} bytes)")
