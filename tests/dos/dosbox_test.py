#!/usr/bin/env python3
"""Runs TWAD.COM and its test programs in DOSBox and checks what they left.

usage: dosbox_test.py CASE BUILD_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
import fixtures  # noqa: E402
import harness  # noqa: E402
from harness import check, failures  # noqa: E402

# The case and the build; a bench that imports this sets BUILD itself.
CASE, BUILD = (sys.argv[1], sys.argv[2]) if __name__ == "__main__" else (None, None)
PROGRAMS = {
    "TWAD.COM": "platform/dos/TWAD.COM",
    "TWADMQ.COM": "tests/dos/TWADMQ.COM",
    "FAILTEST.COM": "tests/dos/FAILTEST.COM",
    "KEYSTUFF.COM": "tests/dos/KEYSTUFF.COM",
    "KEYLATER.COM": "tests/dos/KEYLATER.COM",
    "DUMP.COM": "tests/dos/DUMP.COM",
    "KEYSLEFT.COM": "tests/dos/KEYSLEFT.COM",
    "SQUEEZE.COM": "tests/dos/SQUEEZE.COM",
    "SETMODE.COM": "tests/dos/SETMODE.COM",
    "WAITDCD.COM": "tests/dos/WAITDCD.COM",
    "FOSSIL.COM": "tests/dos/FOSSIL.COM",
    "VEC1B.COM": "tests/dos/VEC1B.COM",
}
ESCAPE, UP, CTRL_BREAK, LETTER_A = "011B", "4800", "0000", "1E61"
end_with_this_test = harness.die_with_this_test


def start_dos(commands, files=None, machine="svga_s3", serial=None):
    """Starts DOSBox on the commands; returns the folder it works in and
    the process. `serial` is COM1's setting ("nullmodem port:N ...")."""
    folder = tempfile.mkdtemp(prefix="twad-dos-")
    for name, path in PROGRAMS.items():
        shutil.copy(os.path.join(BUILD, path), os.path.join(folder, name))
    for name, data in (files or {}).items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    lines = ["@echo off", f"mount c {folder}", "c:"] + commands + ["exit"]
    with open(os.path.join(folder, "test.conf"), "w") as conf:
        conf.write(f"[sdl]\nusescancodes=false\n[dosbox]\nmachine={machine}\n[cpu]\ncycles=auto\n")
        if serial:
            conf.write(f"[serial]\nserial1={serial}\n")
        conf.write("[autoexec]\n" + "\n".join(lines) + "\n")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    process = subprocess.Popen(["dosbox", "-conf", os.path.join(folder, "test.conf"), "-noconsole"],
                               env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=end_with_this_test)
    return folder, process


def run_dos(commands, files=None, machine="svga_s3"):
    """Runs the commands in DOSBox; returns the folder it worked in."""
    folder, process = start_dos(commands, files, machine)
    try:
        process.wait(90)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise
    return folder


def read(folder, name):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        failures.append(f"{name} was not written")
        return b""
    with open(path, "rb") as f:
        return f.read()


class Screen:
    def __init__(self, dump):
        self.ok = len(dump) == 4007
        dump = dump if self.ok else bytes(4007)
        self.cells = dump[:4000]
        self.cursor = (dump[4000] + 1, dump[4001] + 1)
        self.shape = (dump[4002], dump[4003])
        self.mode, self.columns, self.rows = dump[4004], dump[4005], dump[4006] + 1

    def text(self, row):
        return bytes(self.cells[((row - 1) * 80 + c) * 2] for c in range(80))

    def attributes(self, row):
        return [self.cells[((row - 1) * 80 + c) * 2 + 1] for c in range(80)]


def screen_of(folder, name="SCREEN.BIN"):
    screen = Screen(read(folder, name))
    check(screen.ok, f"{name} is not a whole screen dump")
    return screen


def status_commands():
    # Words, not digits: the shell takes "1>" for a redirection of handle 1.
    # Two files: DOSBox's shell opens an IF's redirection even when the
    # condition is false, and empties the file.
    return ["if errorlevel 1 echo one> STATUS1.TXT", "if not errorlevel 1 echo zero> STATUS0.TXT"]


def check_status(folder, status=b"zero"):
    """0 after a run, 1 ("one") after a failure report."""
    got = (read(folder, "STATUS1.TXT") + read(folder, "STATUS0.TXT")).strip()
    check(got == status, f"exit status {got!r}, not {status!r}")


def check_title(screen, what):
    """Every cell but row 21's as the golden fixture has it: the glyph, and
    the colour on black where something shows."""
    for r, row in enumerate(fixtures.title(), start=1):
        if r == 21:
            continue
        for c, (glyph, _, colour) in enumerate(row, start=1):
            got, attribute = screen.text(r)[c - 1], screen.attributes(r)[c - 1]
            if got != glyph or (glyph != 32 and attribute != colour) or attribute >> 4 != 0:
                failures.append(f"{what}: row {r}, column {c} is {got:02X} in {attribute:02X}, "
                                f"wanted {glyph:02X} in {colour:02X}")
                return


def check_credits(screen):
    credit_1, credit_2 = [text.encode("ascii") for row, _, colour, text in fixtures.closing()
                          if row in (1, 2) and colour == 15]
    check(screen.text(1) == credit_1.ljust(80), f"row 1: {screen.text(1)!r}")
    check(screen.text(2) == credit_2.ljust(80), f"row 2: {screen.text(2)!r}")
    for row, line in ((1, credit_1), (2, credit_2)):
        check(all(a == 15 for a in screen.attributes(row)[:len(line)]), f"row {row} is not white")
    for row in range(3, 26):
        check(screen.text(row) == b" " * 80, f"row {row} is not blank: {screen.text(row)!r}")
    check(screen.cursor == (4, 1), f"cursor at {screen.cursor}, not (4, 1)")


def case_escape_before_start():
    folder = run_dos(["DUMP", "copy SCREEN.BIN START.BIN > NUL", "KEYSTUFF " + ESCAPE, "TWAD"]
                     + status_commands() + ["DUMP"])
    check_status(folder)
    start, end = screen_of(folder, "START.BIN"), screen_of(folder)
    check_credits(end)
    check(end.shape == start.shape, f"cursor shape {end.shape}, at start {start.shape}")


def case_marquee_runs_until_escape():
    # Nothing typed: the marquee runs on until the Escape KEYLATER types
    # five seconds of the machine's clock later (the host's clock counts at
    # least as many), and only then does the closing come. Watched from
    # the host, as the files appear.
    folder, process = start_dos(["KEYLATER ESC", "echo start> START.TXT", "TWAD", "echo done> DONE.TXT"]
                                + status_commands() + ["DUMP"])
    seen = {}

    def look():
        for name in ("START.TXT", "DONE.TXT"):
            if name not in seen and os.path.exists(os.path.join(folder, name)):
                seen[name] = time.monotonic()

    deadline = time.monotonic() + 90
    while process.poll() is None and time.monotonic() < deadline:
        look()
        time.sleep(0.02)
    look()  # what came in the last moment, DOSBox's end among it
    if process.poll() is None:
        process.kill()
    process.wait()
    if len(seen) < 2:
        harness.fail(f"the run did not get through: only {sorted(seen)} appeared")
    else:
        ran = seen["DONE.TXT"] - seen["START.TXT"]
        check(ran >= 4.5, f"TWAD ended {ran:.1f} s after it started, before the Escape typed 5 s in")
    check_status(folder)
    check_credits(screen_of(folder))


def case_keys_consumed_one_per_check():
    # The letter goes to the check before the pass, Up to the check after
    # frame 1; the Ctrl-Break entry is skipped and Escape ends the marquee
    # after frame 2, which shows the message's first letter in column 80.
    folder = run_dos(["KEYSTUFF " + " ".join([LETTER_A, UP, CTRL_BREAK, ESCAPE]), "TWADMQ"]
                     + status_commands() + ["DUMP"])
    check_status(folder)
    screen = screen_of(folder)
    check(screen.text(21) == b" " * 79 + b"T", f"row 21: {screen.text(21)!r}")
    check(screen.attributes(21)[79] == 15, "frame 2 is not white")
    check_title(screen, "the title under frame 2")


def case_redirected_input():
    folder = run_dos(["TWAD < EMPTY.TXT > OUT.TXT"] + status_commands()
                     + ["DUMP", "copy SCREEN.BIN TITLE.BIN > NUL", "TWAD < ESC.TXT", "DUMP"],
                     files={"EMPTY.TXT": b"", "ESC.TXT": b"\x1b"})
    check_status(folder)
    check(read(folder, "OUT.TXT") == b"", "something was written to standard output")
    title = screen_of(folder, "TITLE.BIN")
    check_title(title, "the title")
    check(title.text(21) == b" " * 80, "row 21 is not blank")
    check(title.cursor == (23, 1), f"cursor at {title.cursor}, not (23, 1)")
    check_credits(screen_of(folder))


def case_dos_1():
    # DOS 1 answers the version call with 0: one line, the plain return.
    folder = run_dos(["ver set 1 0", "TWAD > VER.TXT", "ver set 5 0", "echo STILL HERE> AFTER.TXT"])
    check(read(folder, "VER.TXT") == b"\r\nRequires DOS 2.10 or later\r\n", repr(read(folder, "VER.TXT")))
    check(read(folder, "AFTER.TXT").strip() == b"STILL HERE", "DOS did not go on")


def case_dos_2_05():
    folder = run_dos(["ver set 2 5", "TWAD > VER.TXT"] + status_commands() + ["ver set 5 0"])
    check(read(folder, "VER.TXT") == b"\r\nRequires DOS 2.10 or later\r\n", repr(read(folder, "VER.TXT")))
    check_status(folder, b"one")


def case_out_of_memory():
    # SQUEEZE leaves TWAD.COM 36 KiB: room to load it, less than its data
    # and stack need.
    folder = run_dos(["DUMP", "copy SCREEN.BIN START.BIN > NUL", "SQUEEZE > OOM.TXT"] + status_commands()
                     + ["DUMP"])
    check_status(folder, b"one")
    check(read(folder, "OOM.TXT") == b"\r\nOut of memory\r\n", repr(read(folder, "OOM.TXT")))
    start, end = screen_of(folder, "START.BIN"), screen_of(folder)
    check(end.shape == start.shape, "the cursor shape changed")


def failing_range():
    """The offsets of failing_sequence in FAILTEST, from its link map."""
    with open(os.path.join(BUILD, "tests/dos/FAILTEST.map")) as f:
        text = f.read()
    addresses = sorted(int(m, 16) for m in re.findall(r"^\s+0x([0-9a-f]+)\s+\S", text, re.M))
    found = re.search(r"^\s+0x([0-9a-f]+)\s+failing_sequence\(\)", text, re.M)
    start = int(found.group(1), 16)
    end = min(a for a in addresses if a > start)
    return start, end


def case_failure_report():
    folder = run_dos(["FAILTEST > FAIL.TXT"] + status_commands() + ["KEYLATER", "FAILTEST", "DUMP"])
    check_status(folder, b"one")
    report = read(folder, "FAIL.TXT")
    match = re.fullmatch(rb"\r\nIllegal function call in module TWAD     at address ([0-9A-F]{4}):([0-9A-F]{4})\r\n",
                         report)
    check(match is not None, f"redirected report: {report!r}")
    if match:
        start, end = failing_range()
        offset = int(match.group(2), 16)
        check(start < offset < end, f"offset {offset:04X} is not in failing_sequence ({start:04X}-{end:04X})")
    screen = screen_of(folder)
    line = screen.text(2).rstrip()
    check(re.fullmatch(rb"Illegal function call in module TWAD     at address [0-9A-F]{4}:[0-9A-F]{4}", line)
          is not None, f"row 2: {line!r}")
    check(screen.text(3) == b" " * 80, "no empty line before the prompt")
    check(screen.text(4).rstrip() == b"Hit any key to return to system", f"row 4: {screen.text(4)!r}")


def case_prompt_readable_after_redirected_input():
    # Five letters and no Escape: the run ends mid-marquee, and what DOS
    # writes next must be light on black, not the rule's dark grey.
    folder = run_dos(["TWAD < HELLO.TXT", "echo TYPED AFTER", "DUMP"], files={"HELLO.TXT": b"HELLO"})
    screen = screen_of(folder)
    rows = [row for row in range(1, 26) if screen.text(row).startswith(b"TYPED AFTER")]
    check(len(rows) == 1, "the echo is not on the screen")
    for row in rows:
        attributes = screen.attributes(row)[:11]
        check(all((a & 15) != (a >> 4 & 7) and (a & 15) != 8 for a in attributes),
              f"the echo is dim or invisible: {attributes}")
    check(screen.text(22) == b"\xc4" * 80 and all(a == 8 for a in screen.attributes(22)), "the lower rule changed")


def case_monochrome_adapter():
    # On Hercules colour 8 would not show and colour 9 would be underlined.
    folder = run_dos(["TWAD < EMPTY.TXT", "DUMP"], files={"EMPTY.TXT": b""}, machine="hercules")
    screen = screen_of(folder)
    check(screen.mode == 7, f"mode {screen.mode}, not 7")
    for row in (20, 22):
        check(screen.text(row) == b"\xc4" * 80, f"row {row}: {screen.text(row)!r}")
        check(all(a == 0x07 for a in screen.attributes(row)), f"rule {row} not normal text: {screen.attributes(row)[:4]}")
    for row in list(range(3, 11)) + list(range(12, 20)):
        drawn = [a for g, a in zip(screen.text(row), screen.attributes(row)) if g != 0x20]
        check(drawn and all(a == 0x0F for a in drawn), f"banner row {row} not bright, not underlined: {drawn[:4]}")
        check(all(a & 7 != 1 for a in screen.attributes(row)), f"banner row {row} underlined")


def memory_needed():
    """The bytes TWAD.COM's block must hold, from its link map."""
    with open(os.path.join(BUILD, "platform/dos/TWAD.map")) as f:
        return int(re.search(r"0x([0-9a-f]+)\s+__memory_needed = ", f.read()).group(1), 16)


def case_tandy_least_memory():
    # A loader that leaves SP at the top of the segment, past a block of
    # less than 64 KiB, put the stack in the Tandy's video memory: the
    # program uses its own. The block is what it needs and a little over
    # for the environment's copy.
    paragraphs = (memory_needed() + 15) // 16 + 0x30
    check(paragraphs < 0x1000, f"TWAD.COM needs {paragraphs:X} paragraphs: no block short of 64 KiB to try")
    folder = run_dos(["KEYSTUFF " + ESCAPE, f"SQUEEZE {paragraphs:X}"] + status_commands()
                     + ["echo STILL HERE> AFTER.TXT", "DUMP"], machine="tandy")
    check_status(folder)
    check_credits(screen_of(folder))
    check(read(folder, "AFTER.TXT").strip() == b"STILL HERE", "the prompt did not come back")


def case_prompt_readable_afterwards():
    # What DOS writes after the run takes the cells' attributes: the echo and
    # the cell under the cursor must not be black on black.
    folder = run_dos(["KEYSTUFF " + ESCAPE, "TWAD", "echo HELLO THERE", "DUMP"])
    screen = screen_of(folder)
    rows = [row for row in range(1, 26) if screen.text(row).startswith(b"HELLO THERE")]
    check(len(rows) == 1, "the echo is not on the screen")
    for row in rows:
        attributes = screen.attributes(row)[:11]
        check(all((a & 15) != (a >> 4 & 7) for a in attributes), f"the echo is invisible: {attributes}")
    row, column = screen.cursor
    under = screen.attributes(row)[column - 1]
    check((under & 15) != (under >> 4 & 7), f"the cursor's cell is {under:02X}")
    check(screen.text(1).startswith(b"artwork & coding by"), "the credits are gone")
    check(all(a == 15 for a in screen.attributes(1)[:39]), "the credits changed colour")


def case_other_text_modes():
    for mode in ("40", "50"):
        folder = run_dos([f"SETMODE {mode}", "KEYSTUFF " + ESCAPE, "TWAD", "DUMP"])
        screen = screen_of(folder)
        check((screen.mode, screen.columns, screen.rows) == (3, 80, 25),
              f"from SETMODE {mode}: mode {screen.mode}, {screen.columns} x {screen.rows}")
        check_credits(screen)


def case_break_keys_leave_nothing():
    # Keys typed during the closing, which reads none, Ctrl-C and a
    # Ctrl-Break among them, with BREAK ON: DOS finds nothing to act on
    # afterwards, and the other keys are left in their order for the prompt.
    folder = run_dos(["BREAK ON", "KEYSTUFF " + " ".join([ESCAPE, "2E03", LETTER_A, CTRL_BREAK, "3062"]), "TWAD",
                      "KEYSLEFT", "BREAK OFF", "DUMP"])
    check(read(folder, "KEYS.TXT") == b"1E61 3062 ", f"left in the keyboard buffer: {read(folder, 'KEYS.TXT')!r}")
    screen = screen_of(folder)
    shown = b"".join(screen.text(row) for row in range(1, 26))
    check(b"^C" not in shown and b"Terminate batch" not in shown, "DOS acted on a Ctrl-C or Ctrl-Break")


def case_ctrl_break_vector_put_back():
    # The run hooks Ctrl-Break's interrupt 1Bh and puts DOS's handler back,
    # after a run, a failure report and a refused drop file alike.
    folder = run_dos(["VEC1B", "KEYSTUFF " + ESCAPE, "TWAD", "VEC1B", "FAILTEST > FAIL.TXT", "VEC1B", "TWAD /D NONE.SYS",
                      "VEC1B"])
    vectors = read(folder, "VEC1B.TXT").split()
    check(len(vectors) == 4 and len(set(vectors)) == 1, f"interrupt 1Bh before and after the runs: {vectors}")


def case_size():
    size = os.path.getsize(os.path.join(BUILD, "platform/dos/TWAD.COM"))
    needed = memory_needed()
    print(f"TWAD.COM: {size} bytes; with data, string space and stack it needs {needed} of 65,536 bytes")
    check(size < 32768, "TWAD.COM has grown to 32 KiB")
    check(needed <= 65536, "the program does not fit its segment")


CASES = harness.cases_of(globals())

if __name__ == "__main__":
    harness.run_case(CASES, CASE)
