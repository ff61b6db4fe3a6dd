#!/usr/bin/env python3
"""Puts faults into a scratch copy of the sources, one at a time, and shows
that the suites which draw what a fault spoils see it: for each fault the
suites named beside it are built and run, and each must fail. A fault that
some suite lets pass is a hole in the tests.

Not part of the test suite; run it on demand, after ./tools/test.sh has
installed what the suites need:

    ./tools/seed_faults.py [--keep DIR] [FAULT ...]

With no FAULT, every fault below. The scratch copy is made once (the
sources as they are now, committed or not) and each fault is put in and
taken out again, so that the builds after the first are incremental. It
prints a line a fault and suite, and exits 1 when any suite passed a fault.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ALL = ("default", "dos", "web", "windows")

# name: (file, the text as it is, the text with the fault, suites that must fail)
FAULTS = {
    "upper banner glyph": ("advert/banner.cpp", '$$$ $$$%%$$$"),', '$$$ $$$%%$$%"),', ALL),
    "lower banner glyph": ("advert/banner.cpp", "art(\"$$'  `$$ 2$2", "art(\"$$'  `$% 2$2", ALL),
    "credits letter": ("advert/texts.h", "No Rights Reserved", "No Rights Reserve!", ALL),
    "marquee letter": ("advert/texts.h", "Internet Access --", "Internet Acxess --", ("default",)),
    "fade step": ("advert/texts.h", "FADE_CYCLE[] = {8, 7, 15, 7, 8, 0}", "FADE_CYCLE[] = {8, 7, 15, 7, 7, 0}",
                  ("default", "web")),
    "frame length": ("advert/texts.h", "FRAME_PERIOD = 0.1f", "FRAME_PERIOD = 0.125f", ("default", "web")),
    "terminal palette": ("platform/vt/terminal_kind.cpp", "{0x55, 0x55, 0xFF}", "{0x55, 0x56, 0xFF}",
                         ("default",)),
    "page palette": ("platform/web/page.html", "0x555555, 0x5555FF,", "0x555555, 0x5556FF,", ("web",)),
    "page font glyph": ("platform/web/make_page.py", "glyphs = font[4:4 + 256 * 16]",
                        "glyphs = bytearray(font[4:4 + 256 * 16]); glyphs[0xFD * 16 + 3] ^= 0x10", ("web",)),
    "page zoom in WebKit": ("platform/web/page.html", "holds ? ratio * zoom : ratio", "holds ? ratio : ratio",
                            ("web",)),
    "DOS colour table": ("platform/dos/dos.cpp", "colour < 9 ? 0x07 : 0x0F", "colour < 10 ? 0x07 : 0x0F", ("dos",)),
    "DOS idle at midnight": ("platform/dos/dos.cpp", "if (ticks < ticks_of_reading) return true;",
                             "if (ticks < ticks_of_reading) return false;", ("dos",)),
    "DOS time limit without a drop file": ("platform/dos/dos_door.cpp", "    bool timed = false;",
                                           "    bool timed = true;", ("dos",)),
    "DOS static state with a constructor": ("platform/dos/dos_door.cpp", "constexpr Shown() : view() {}",
                                            "Shown() {}", ("dos",)),
    "key buffer size": ("platform/common/key_buffer.h", "KEY_BUFFER_ENTRIES = 15", "KEY_BUFFER_ENTRIES = 16",
                        ("default",)),
    "keys read past an Escape": ("platform/terminal/key_arrivals.h",
                                 "int room = waiting <= TYPED_BYTES ? bytes_sure_to_belong(reader) : int(sizeof bytes);",
                                 "int room = int(sizeof bytes);", ("default",)),
    "page key buffer size": ("platform/web/page.html", "if (keys.length === 15) {", "if (keys.length === 16) {",
                             ("web",)),
}


def run(command, cwd, log):
    with open(log, "a") as out:
        out.write("$ " + " ".join(command) + "\n")
        out.flush()
        return subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT).returncode


def suite_fails(scratch, preset, log):
    """Builds the preset and runs its tests: what failed, or None when
    everything passed."""
    jobs = str(os.cpu_count() or 2)
    if run(["cmake", "--preset", preset], scratch, log) != 0 or \
       run(["cmake", "--build", "--preset", preset, "-j", jobs], scratch, log) != 0:
        return "the build"  # a fault that breaks the build is seen too
    failed = os.path.join(scratch, "build", preset, "Testing", "Temporary", "LastTestsFailed.log")
    if os.path.exists(failed):
        os.unlink(failed)
    if run(["ctest", "--preset", preset, "-j", jobs], scratch, log) == 0:
        return None
    with open(failed) as f:
        names = [line.strip().split(":", 1)[-1] for line in f if line.strip()]
    return f"{len(names)} tests: " + ", ".join(names[:3]) + (", ..." if len(names) > 3 else "")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("faults", nargs="*", help="faults by name (default: all)")
    parser.add_argument("--keep", help="make and keep the scratch copy in this folder")
    args = parser.parse_args()
    chosen = args.faults or list(FAULTS)
    for name in chosen:
        if name not in FAULTS:
            sys.exit(f"no fault {name!r}; the faults: " + ", ".join(FAULTS))
    scratch = args.keep or tempfile.mkdtemp(prefix="twad-faults-")
    os.makedirs(scratch, exist_ok=True)
    # The sources without builds; the tests' npm folders come along.
    # Dated now (-m), so that a kept scratch copy's builds see every file
    # that differs from what they were built from.
    subprocess.run(f"tar -C '{ROOT}' --exclude=./build --exclude=./.git -cf - . | tar -C '{scratch}' -xmf -",
                   shell=True, check=True)
    log = os.path.join(scratch, "seed_faults.log")
    print(f"scratch copy {scratch}; builds and tests logged in {log}")
    holes = 0
    try:
        for name in chosen:
            path, before, after, suites = FAULTS[name]
            file = os.path.join(scratch, path)
            with open(file, encoding="utf-8") as f:
                original = f.read()
            if original.count(before) != 1:
                sys.exit(f"{name}: {before!r} is not in {path} exactly once")
            with open(file, "w", encoding="utf-8") as f:
                f.write(original.replace(before, after))
            try:
                for preset in suites:
                    seen = suite_fails(scratch, preset, log)
                    holes += seen is None
                    print(f"{name:20} {preset:8} " + (f"fails: {seen}" if seen else "PASSES: the fault goes unseen"),
                          flush=True)
            finally:
                with open(file, "w", encoding="utf-8") as f:
                    f.write(original)
    finally:
        if not args.keep:
            shutil.rmtree(scratch, ignore_errors=True)
    sys.exit(1 if holes else 0)


if __name__ == "__main__":
    main()
