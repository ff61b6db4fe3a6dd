#!/usr/bin/env python3
"""twad.exe under wine, on an 80 x 25 pseudo-terminal where wine draws its
console as cells; what it shows is read back through xterm.js.

usage: wine_test.py CHECK WINE TWAD_EXE NODE REPLAY_JS [CONSOLE_PROBE_EXE]
CHECK: title_and_marquee, keys_and_closing, redirected_input, big_console,
wide_console or redirected_output (the last three run the console probe, on a 120 x 30
terminal)."""
import fcntl
import os
import pty
import re
import shutil
import signal
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
import fixtures  # noqa: E402
import harness  # noqa: E402
from harness import die_with_this_test, fail  # noqa: E402

CASE, wine, twad, node, replay = sys.argv[1:6]
probe = sys.argv[6] if len(sys.argv) > 6 else None
DARK_GREY, LIGHT_BLUE, WHITE = 8, 12, 15  # as xterm.js numbers the 16 colours


class Session:
    """A program on a pseudo-terminal of its own; its output kept."""

    def __init__(self, argv, stdin_path=None, rows=25, columns=80):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            # Killed when this test ends, however it ends; its own process
            # group (the session pty.fork made) is killed at the end too.
            die_with_this_test()
            fcntl.ioctl(1, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
            if stdin_path is not None:
                fd = os.open(stdin_path, os.O_RDONLY)
                os.dup2(fd, 0)
            os.execvp(argv[0], argv)
        self.output = b""
        self.status = None

    def pump(self, seconds):
        until = time.monotonic() + seconds
        while True:
            left = until - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    data = b""
                if not data:
                    time.sleep(min(left, 0.02))
                self.output += data

    def send(self, data):
        os.write(self.master, data)

    def ended(self):
        """Whether it has ended; its status kept, and the last it wrote read."""
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid != self.pid:
                return False
            self.status = os.waitstatus_to_exitcode(status)
            self.pump(0.3)
        return True

    def wait_exit(self, seconds):
        until = time.monotonic() + seconds
        while not self.ended() and time.monotonic() < until:
            self.pump(0.05)
        return self.status

    def screen(self):
        """Rows of (glyph, foreground, background), and the cursor."""
        with tempfile.NamedTemporaryFile(delete=False) as recording:
            recording.write(self.output)
        try:
            text = subprocess.run([node, replay, recording.name, "25", "80"], capture_output=True,
                                  text=True, check=True).stdout.splitlines()
        finally:
            os.unlink(recording.name)
        cursor = tuple(int(n) for n in text[0].split()[1:3])
        rows = [[tuple(int(v) for v in cell.split(",")) for cell in line.split(" ")] for line in text[1:26]]
        return rows, cursor

    def said(self):
        """What it wrote, its escape sequences taken out, words only."""
        text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b" ", self.output).decode("utf-8", "replace")
        return " ".join(text.split())

    def wait_for(self, predicate, seconds, what):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            rows, cursor = self.screen()
            if predicate(rows):
                return rows, cursor
            if self.status is not None:
                fail(f"it ended with status {self.status} before {what}; it wrote: {self.said()[-1500:]!r}")
                return None, None
            if self.ended():
                continue  # one more look, at all it wrote
            self.pump(0.2)
        state = "running" if self.status is None else f"ended with status {self.status}"
        fail(f"timed out waiting for {what} ({state}, {len(self.output)} bytes written): "
             f"{self.said()[-1500:]!r}")
        return None, None

    def end(self):
        if self.status is None:
            try:
                os.killpg(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except OSError:
                pass
        os.close(self.master)


def text_of(row):
    return "".join(chr(cell[0]) for cell in row)


CP437_RULE = "\u2500" * 80
MESSAGE = "This file was downloaded from the Thistlewickharbor BBS"


def expected_title():
    """The title's rows as the golden fixture has them: (glyph, colour)."""
    return [[(glyph, colour) for _, glyph, colour in row] for row in fixtures.title()]


def check_title(rows, expected):
    # The 16 colours as xterm.js numbers them, for the DOS colours used.
    ansi = dict(enumerate(fixtures.ANSI_OF_PC))
    for r in range(25):
        if r == 20:
            continue  # the marquee's row
        for c in range(80):
            glyph, fg, bg = rows[r][c]
            want_glyph, want_colour = expected[r][c]
            if chr(glyph) != want_glyph:
                fail(f"the title: row {r + 1}, column {c + 1} shows {chr(glyph)!r}, wanted {want_glyph!r}")
                return
            if want_glyph != " " and fg != ansi[want_colour]:
                fail(f"the title: row {r + 1}, column {c + 1} in colour {fg}, wanted {ansi[want_colour]}")
                return
            if bg not in (0, -1):
                fail(f"the title: row {r + 1}, column {c + 1} on background {bg}")
                return


def check_credits(rows, cursor):
    line1, line2 = text_of(rows[0]).rstrip(), text_of(rows[1]).rstrip()
    credits = [text for row, _, colour, text in fixtures.closing() if row in (1, 2) and colour == 15]
    if [line1, line2] != credits:
        fail(f"the credits: {line1!r} / {line2!r}")
    if rows[0][0][1] != WHITE:
        fail(f"the credits in colour {rows[0][0][1]}")
    for r in range(2, 25):
        if text_of(rows[r]).strip():
            fail(f"row {r + 1} not blank after the end: {text_of(rows[r])!r}")
            break
    if cursor != (4, 1):
        fail(f"the cursor at {cursor}, wanted row 4, column 1")


def title_shown(rows):
    return text_of(rows[21]) == CP437_RULE


def case_title_and_marquee():
    expected = expected_title()
    s = Session([wine, twad])
    rows, _ = s.wait_for(title_shown, 30, "the title")
    if rows:
        check_title(rows, expected)
        # The message enters from the right, in white, and moves on.
        rows, _ = s.wait_for(lambda r: text_of(r[20]).strip().startswith("This"), 10, "the marquee")
        if rows:
            lit = [cell for cell in rows[20] if chr(cell[0]) != " "]
            if any(cell[1] != WHITE for cell in lit):
                fail("the marquee not white: " + str(lit[:3]))
            before = text_of(rows[20])
            rows, _ = s.wait_for(lambda r: text_of(r[20]) != before and text_of(r[20]).strip(), 10,
                                 "the marquee moving on")
            if rows and text_of(rows[20]).strip()[:8] not in MESSAGE:
                fail("row 21 shows " + repr(text_of(rows[20])))
    s.end()


def case_keys_and_closing():
    s = Session([wine, twad])
    if s.wait_for(title_shown, 30, "the title")[0]:
        s.wait_for(lambda r: text_of(r[20]).strip(), 10, "the marquee")
        # Letters, Enter, an arrow and Ctrl-C change nothing.
        for key in [b"a", b"\r", b"\x1b[A", b"\x03", b"q"]:
            s.send(key)
            s.pump(0.2)
        s.pump(1.0)
        if s.wait_exit(0) is not None:
            fail("other keys or Ctrl-C ended it")
        else:
            s.send(b"\x1b")
            status = s.wait_exit(20)
            if status != 0:
                fail(f"exit status {status} after Escape")
            else:
                check_credits(*s.screen())
    s.end()


def case_redirected_input():
    for keys, what in [(b"ab\x1b", "with Escape"), (b"ab", "without Escape")]:
        with tempfile.NamedTemporaryFile(delete=False) as input_file:
            input_file.write(keys)
        s = Session([wine, twad], stdin_path=input_file.name)
        status = s.wait_exit(40)
        os.unlink(input_file.name)
        if status != 0:
            fail(f"{what}: exit status {status}")
        else:
            rows, cursor = s.screen()
            if keys.endswith(b"\x1b"):
                check_credits(rows, cursor)
            elif text_of(rows[21]) != CP437_RULE:
                fail(f"{what}: the title is not left on the screen")
        s.end()


def run_in_console_probe(kind):
    # The probe sets a 120 x 300 buffer with a 120 x 30 window scrolled to
    # its end, full of earlier output, virtual-terminal input on; runs
    # twad.exe in that console and reads it back, while it runs and after
    # Escape. Its exit status is the number of faults it found.
    folder = tempfile.mkdtemp(prefix="twad-wine-")
    output = os.path.join(folder, "out.txt")
    argv = [wine, probe, twad] + ([output] if kind == "redirected_output" else
                                  ["--wide"] if kind == "wide_console" else [])
    s = Session(argv, rows=30, columns=120)
    status = s.wait_exit(90)
    if status != 0:
        fail(f"the console probe found {status} faults: " + s.said()[-2000:])
    if kind == "redirected_output":
        if not os.path.exists(output):
            fail("no output file")
        elif os.path.getsize(output) != 0:
            fail(f"twad.exe wrote {os.path.getsize(output)} bytes to its redirected output")
    s.end()
    shutil.rmtree(folder, ignore_errors=True)


def case_big_console():
    run_in_console_probe("big_console")


def case_wide_console():
    run_in_console_probe("wide_console")


def case_redirected_output():
    run_in_console_probe("redirected_output")


def case_no_console():
    # As a service, a scheduled task or a board that gives its door no
    # console starts it: no terminal behind wine, so no console at all, and
    # standard input a pipe that never ends. One line on standard error and
    # status 1, at once, rather than a run nobody sees.
    # Its output to files: wine's own helpers, started on the way, keep
    # whatever descriptors they are given for as long as they last.
    with tempfile.TemporaryFile() as out_file, tempfile.TemporaryFile() as err_file:
        run = subprocess.Popen([wine, twad], stdin=subprocess.PIPE, stdout=out_file, stderr=err_file,
                               start_new_session=True)
        try:
            run.wait(40)
        except subprocess.TimeoutExpired:
            run.kill()
            run.wait()
            fail("twad.exe with no console went on running")
        out_file.seek(0)
        err_file.seek(0)
        out, err = out_file.read(), err_file.read()
    if run.returncode != 1:
        fail(f"twad.exe with no console ended with {run.returncode}, not 1")
    if err.replace(b"\r", b"") != b"twad: no console to draw on; for a board's caller use --door\n":
        fail(f"twad.exe with no console said {err!r}")
    if out:
        fail(f"twad.exe with no console wrote {out[:40]!r} to its standard output")


CASES = harness.cases_of(globals())

if __name__ == "__main__":
    harness.run_case(CASES, CASE)
