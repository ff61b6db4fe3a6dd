#!/usr/bin/env python3
"""twad --door as a board runs it: a stand-in board launches it the ways
boards do (stdio over a socket pair, stdio over a pseudo-terminal, a
DOOR32.SYS naming an inherited socket), with a controlling terminal of its
own that must receive nothing, and reads what the caller gets. The bytes
are turned into text by Python's code page 437 codec (or by luit) and read
by libvterm, as a BBS terminal would show them.

usage: door_test.py CASE BUILD_DIR
"""
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
import fixtures  # noqa: E402
from harness import check, die_with_this_test, fail, failures  # noqa: E402,F401
import harness  # noqa: E402

CASE, BUILD = (sys.argv[1], sys.argv[2]) if __name__ == "__main__" else (None, None)
ESC = b"\x1b"


def program(name):
    return os.path.join(os.path.abspath(BUILD), name)


class CallersTerminal:
    """What reaches a caller's terminal, kept with the times it came; a BBS
    terminal answers the position question once it has shown what came
    before it, as ANSI.SYS does. `answer` sends the answer back."""

    def __init__(self, answer, answers=True):
        self.caller = None  # the descriptor the caller's side reads and writes
        self.output, self.arrivals, self.questions = b"", [], 0
        self.started = time.monotonic()
        self._answer, self.answers = answer, answers

    def send(self, data):
        """Bytes from the caller's side of the connection: keys, answers."""
        try:
            os.write(self.caller, data)
        except OSError:
            pass

    def shown(self, data, now=None):
        self.output += data
        self.arrivals.append(((now or time.monotonic()) - self.started, data))
        asked = self.output.count(b"\x1b[6n")
        if self.answers and asked > self.questions:
            self._answer(b"\x1b[21;1R" * (asked - self.questions))
        self.questions = asked


class Line:
    """A line of `rate` bytes a second: how many it may carry now. What a
    busy machine kept the test from carrying in time is carried late, up to
    a fifth of a second's worth, so that the line keeps its rate."""

    def __init__(self, rate):
        self.rate, self.credit, self.clock = rate, 0.0, time.monotonic()
        # What the line could not carry because the test was kept from it
        # for longer than that: a busy machine's, not the door's.
        self.lost = 0.0

    def room(self):
        now = time.monotonic()
        credit = self.credit + (now - self.clock) * self.rate
        most = self.rate * 0.2 + 1
        self.lost += max(0.0, credit - most)
        self.credit = min(credit, most)
        self.clock = now
        return int(self.credit)

    def carried(self, count):
        self.credit -= count


class Call(CallersTerminal):
    """One caller: the door started as a board starts it, the caller's end
    of the connection, and the board's own terminal."""

    def __init__(self, link="socket", drop=None, telnet_drop=False, extra_args=(), rows=None, ascii_caller=False,
                 minutes=99, slow_buffer=None, answers=True):
        super().__init__(self.send, answers)
        self.board_master, board_slave = pty.openpty()
        pass_fds = [board_slave]
        stdin = stdout = None
        self.drop_path = None
        door_side = None
        if link == "pty":
            # As a board's pseudo-terminal: line mode, sized to the caller.
            self.caller, door_side = pty.openpty()
            if rows:
                fcntl.ioctl(door_side, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
            stdin = stdout = door_side
        else:
            caller, door_end = socket.socketpair()
            if slow_buffer:
                # A slow line holds little: the caller's side takes few bytes.
                caller.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, slow_buffer)
                door_end.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, slow_buffer)
            self.socket = caller
            self.caller = caller.fileno()
            door_side = door_end.fileno()
            self._door_end = door_end
            if link == "door32":
                handle = 100  # a handle of its own, as a board's server hands down
                os.dup2(door_side, handle, inheritable=True)
                pass_fds.append(handle)
                devnull = os.open(os.devnull, os.O_RDWR)
                stdin = stdout = devnull
                lines = ["2" if telnet_drop else "1", str(handle), "38400", "Stand-in BBS 1.0", "1", "A Caller",
                         "caller", "20", str(minutes), "0" if ascii_caller else "1", "1"]
                drop = "\r\n".join(lines) + "\r\n"
            else:
                stdin = stdout = door_side
        args = [program("twad"), "--door"]
        if drop is not None:
            f = tempfile.NamedTemporaryFile("w", suffix=".sys", delete=False, newline="")
            f.write(drop)
            f.close()
            self.drop_path = f.name
            args.append(f.name)
        args += list(extra_args)

        def board_child():
            os.setsid()
            fcntl.ioctl(board_slave, termios.TIOCSCTTY, 0)
            die_with_this_test()

        env = dict(os.environ, TERM="ansi-bbs", LANG="C.UTF-8")
        self.process = subprocess.Popen(args, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                                        pass_fds=pass_fds, preexec_fn=board_child, env=env)
        self.started = time.monotonic()
        self.relay, self.line = b"", None
        os.close(board_slave)
        if link == "pty":
            os.close(door_side)
        elif link == "door32":
            os.close(100)
            os.close(stdin)
            self._door_end.close()
        else:
            self._door_end.close()
        self.link = link

    def pump(self, seconds, rate=None):
        """Reads what the caller is sent for this long; at `rate` bytes a
        second at most, as a slow line would, keeping its rate on a busy
        machine (Line)."""
        if rate:
            self.line = self.line or Line(rate)
        until = time.monotonic() + seconds
        while True:
            left = until - time.monotonic()
            if left <= 0:
                return True
            ready, _, _ = select.select([self.caller], [], [], min(left, 0.05))
            if not ready:
                continue
            room = self.line.room() if rate else 65536
            if room == 0:
                time.sleep(min(left, 1 / rate))
                continue
            try:
                data = os.read(self.caller, room)
            except OSError:
                data = b""
            if not data:
                return False
            if rate:
                self.line.carried(len(data))
            self.shown(data)

    def pump_relay(self, seconds, rate):
        """As pump, with a relay between the door and the caller that takes
        everything at once (telnetd, sshd, socat, a board's proxy) and a
        line from it to the caller's terminal at `rate` bytes a second:
        the door's own end of the line never holds anything."""
        self.line = self.line or Line(rate)
        until = time.monotonic() + seconds
        alive = True
        while time.monotonic() < until:
            while alive and select.select([self.caller], [], [], 0)[0]:
                try:
                    data = os.read(self.caller, 65536)
                except OSError:
                    data = b""
                if not data:
                    alive = False
                    self.answers = False  # nobody to answer
                    break
                self.relay += data
            take = self.line.room()
            if take and self.relay:
                data, self.relay = self.relay[:take], self.relay[take:]
                self.line.carried(len(data))
                self.shown(data)
            if not alive and not self.relay:
                return False
            time.sleep(0.005)
        return True

    def wait_exit(self, seconds):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if self.process.poll() is not None:
                self.pump(0.1)
                return self.process.returncode
            if not self.pump(0.05):
                try:
                    return self.process.wait(max(0.01, until - time.monotonic()))
                except subprocess.TimeoutExpired:
                    return None
        return self.process.poll()

    def board_terminal_got(self):
        got = b""
        while select.select([self.board_master], [], [], 0)[0]:
            try:
                data = os.read(self.board_master, 4096)
            except OSError:
                break
            if not data:
                break
            got += data
        return got

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.link == "pty":
            os.close(self.caller)
        else:
            self.socket.close()
        os.close(self.board_master)
        if self.drop_path:
            os.unlink(self.drop_path)


def screen_of(text_bytes, rows=25, columns=80):
    """What libvterm shows after the UTF-8 bytes: (cells, cursor)."""
    with tempfile.NamedTemporaryFile(delete=False) as f:
        f.write(text_bytes)
    out = subprocess.run([program("tests/door/vterm_dump"), f.name, str(rows), str(columns)],
                         capture_output=True, check=True, text=True).stdout.splitlines()
    os.unlink(f.name)
    cursor = tuple(int(v) for v in out[0].split()[1:3])
    cells = [[tuple(int(v) for v in cell.split(",")) for cell in line.split(" ")] for line in out[1:]]
    return cells, cursor


def cp437_screen(data, rows=25):
    return screen_of(data.decode("cp437").encode("utf-8"), rows)


def row_text(cells, row):
    return "".join(chr(c[0]) for c in cells[row - 1])


# The 16 colours as a terminal numbers them, for the PC's.
ANSI_OF_PC = fixtures.ANSI_OF_PC


def check_title(cells, what, rows=25):
    for r, row in enumerate(fixtures.title(), start=1):
        if r == 21 or r > rows:
            continue
        for c, (_, glyph, colour) in enumerate(row, start=1):
            code, fg, bg = cells[r - 1][c - 1]
            if chr(code) != glyph or (glyph != " " and fg != ANSI_OF_PC[colour]) or bg not in (0, -1):
                fail(f"{what}: row {r}, column {c} shows {chr(code)!r} in {fg} on {bg}, wanted {glyph!r} in "
                     f"{ANSI_OF_PC[colour]}")
                return


def check_credits(cells, what):
    credits = [text for row, _, colour, text in fixtures.closing() if row in (1, 2) and colour == 15]
    for row, text in ((1, credits[0]), (2, credits[1])):
        check(row_text(cells, row) == text.ljust(80), f"{what}: row {row}: {row_text(cells, row)!r}")
        check(all(cell[1] == 15 for cell in cells[row - 1][:len(text)]), f"{what}: row {row} not white")
    for row in range(3, 26):
        if row <= len(cells) and row_text(cells, row).strip():
            fail(f"{what}: row {row} not blank at the end: {row_text(cells, row)!r}")


# ANSI.SYS's sequences: cursor position and moves, erase display and line,
# save and restore, the position question, and SGR with its attributes 0,
# 1, 5, 7, 30-37, 40-47.
ANSI_SYS = re.compile(rb"\x1b\[(?:(?:\d*(?:;\d*)?)[Hf]|\d*[ABCD]|2J|K|[su]|6n|(?:\d+(?:;\d+)*)?m)")
SGR_ALLOWED = {0, 1, 5, 7} | set(range(30, 38)) | set(range(40, 48))


def check_ansi_sys(data, what):
    for at in [m.start() for m in re.finditer(rb"\x1b", data)]:
        match = ANSI_SYS.match(data, at)
        if not match:
            fail(f"{what}: a sequence outside ANSI.SYS's at byte {at}: {data[at:at + 12]!r}")
            return
        sequence = match.group(0)
        if sequence.endswith(b"m") and len(sequence) > 3:
            for number in sequence[2:-1].split(b";"):
                if number and int(number) not in SGR_ALLOWED:
                    fail(f"{what}: SGR {int(number)} is not ANSI.SYS's: {sequence!r}")
                    return
    check(b"\xe2\x94" not in data and b"\xc2\xb2" not in data, f"{what}: UTF-8 sent, not code page 437")


def run_to_the_end(call, escape_after=1.5, what="the caller"):
    call.pump(escape_after)
    call.send(ESC)
    status = call.wait_exit(15)
    check(status == 0, f"{what}: exit status {status}")
    return status


def title_part(data):
    """The bytes up to the first marquee frame: the title as drawn."""
    end = data.find(b"\x1b[21;80H")
    return data[:end] if end >= 0 else data


# The cases.

def stdio_ways(link):
    call = Call(link=link)
    try:
        run_to_the_end(call, what=link)
        title, _ = cp437_screen(title_part(call.output))
        check_title(title, f"{link}: the title")
        cells, cursor = cp437_screen(call.output)
        check_credits(cells, f"{link}: the end")
        check(cursor == (4, 1), f"{link}: the cursor at {cursor}")
        check_ansi_sys(call.output, link)
        check(call.board_terminal_got() == b"", f"{link}: the board's own terminal was written to")
        err = call.process.stderr.read()
        check(err == b"", f"{link}: said {err!r}")
    finally:
        call.close()


def case_stdio_socket_pair():
    stdio_ways("socket")


def case_stdio_pseudo_terminal():
    stdio_ways("pty")


def case_door32_inherited_socket():
    call = Call(link="door32", telnet_drop=True)
    try:
        # A telnet client's negotiation and a subnegotiation come before the
        # Escape; none of it is a key.
        call.pump(1.0)
        call.send(b"\xff\xfb\x01\xff\xfd\x03\xff\xfa\x18\x00ANSI\xff\xf0")
        call.pump(0.5)
        check(call.process.poll() is None, "telnet's commands ended it")
        run_to_the_end(call, escape_after=0.3, what="DOOR32.SYS")
        cells, cursor = cp437_screen(call.output)
        check_credits(cells, "DOOR32.SYS: the end")
        title, _ = cp437_screen(title_part(call.output))
        check_title(title, "DOOR32.SYS: the title")
        check_ansi_sys(call.output, "DOOR32.SYS")
        check(call.board_terminal_got() == b"", "the board's own terminal was written to")
    finally:
        call.close()


def case_ascii_caller():
    call = Call(link="door32", ascii_caller=True)
    try:
        run_to_the_end(call, escape_after=2.0, what="ASCII")
        check_ascii_text(call.output, "ASCII")
    finally:
        call.close()


def check_ascii_text(data, what):
    """A whole run as an ASCII caller gets it."""
    check(b"\x1b" not in data, f"{what}: an escape byte sent to an ASCII caller")
    check(all(b < 0x80 for b in data), f"{what}: bytes beyond ASCII sent to an ASCII caller")
    lines = data.decode("ascii", errors="replace").split("\r\n")
    # The banner's rows as lines of text, the rules as dashes.
    check(any(line.startswith("$$$  $$$ a$a") for line in lines), f"{what}: no banner row in the text")
    check(any(re.fullmatch(r"-{79}", line) for line in lines), f"{what}: no rule in the text")
    # The marquee on one line, redrawn after carriage returns.
    marquee = [line for line in lines if "\r" in line]
    check(len(marquee) == 1 and marquee[0].count("\r") >= 5, f"{what}: the marquee's line: {marquee!r}")
    for wanted in ("The Thistlewickharbor BBS", "207.555.0147", "Call Now!",
                   "artwork & coding by Quillrat [TideWyrm]", "Copyright (c) 1996 No Rights Reserved"):
        count = sum(1 for line in lines if line.strip() == wanted)
        check(count == 1, f"{what}: {wanted!r} on {count} lines, not once")


def case_bad_drop_files():
    good = ["2", "7", "38400", "BBS", "1", "Name", "alias", "20", "30", "1", "1"]
    cases = {
        "missing": None,
        "empty": "",
        "handle not open": "\r\n".join(["2", "93"] + good[2:]) + "\r\n",
        "garbage lines": "hello\nworld\n",
        "comm type 7": "\r\n".join(["7"] + good[1:]),
        "minutes not a number": "\r\n".join(good[:8] + ["lots"] + good[9:]),
        "short DOOR.SYS": "COM1:\r\n38400\r\n8\r\n",
        "binary": "\x00\x01\x02",
    }
    for what, text in cases.items():
        if text is None:
            path = "/nonexistent/door32.sys"
        else:
            f = tempfile.NamedTemporaryFile("w", delete=False, newline="")
            f.write(text)
            f.close()
            path = f.name
        out_r, out_w = os.pipe()
        result = subprocess.run([program("twad"), "--door", path], stdin=subprocess.DEVNULL, stdout=out_w,
                                stderr=subprocess.PIPE, timeout=10, preexec_fn=die_with_this_test)
        os.close(out_w)
        sent = os.read(out_r, 65536)
        os.close(out_r)
        err = result.stderr.decode()
        check(result.returncode != 0, f"{what}: status {result.returncode}")
        check(sent == b"", f"{what}: {len(sent)} bytes sent before the refusal")
        check(err.startswith("twad: ") and err.count("\n") == 1, f"{what}: said {err!r}")
        if text is not None:
            os.unlink(path)


def check_hang_up_ends_it(call, what):
    """The caller hangs up: the door is gone within half a second."""
    call.socket.shutdown(socket.SHUT_RDWR)
    hung_at = time.monotonic()
    try:
        call.process.wait(3)
    except subprocess.TimeoutExpired:
        pass
    took = time.monotonic() - hung_at
    check(call.process.poll() is not None, f"still running after a hang-up {what}")
    check(took < 0.5, f"ended {took:.2f} s after a hang-up {what}")


def case_hang_up_mid_marquee():
    call = Call(link="socket")
    try:
        call.pump(1.5)
        check_hang_up_ends_it(call, "in the marquee")
    finally:
        call.close()


def case_hang_up_mid_closing():
    call = Call(link="socket")
    try:
        call.pump(1.0)
        call.send(ESC)
        call.pump(0.6)  # in the closing, which reads no keys
        check(call.process.poll() is None, "the closing ended early")
        check_hang_up_ends_it(call, "in the closing")
    finally:
        call.close()


def case_hang_up_signal():
    # The board's SIGHUP, as when its telnet server loses the caller: the
    # door ends at once with the status of every hang-up, its
    # pseudo-terminal put back.
    call = Call(link="pty")
    try:
        call.pump(1.5)
        raw = termios.tcgetattr(call.caller)[3]
        check(not raw & (termios.ICANON | termios.ECHO), "the connection's terminal not in raw mode while it runs")
        call.process.send_signal(signal.SIGHUP)
        try:
            call.process.wait(0.5)
        except subprocess.TimeoutExpired:
            pass
        check(call.process.poll() == 0, f"after SIGHUP: {call.process.poll()}")
        after = termios.tcgetattr(call.caller)[3]
        check(after & termios.ICANON and after & termios.ECHO, "the connection's terminal left in raw mode")
    finally:
        call.close()


def marquee_position(data):
    """Where the marquee is in its text, in the last whole frame received:
    the bytes up to where the last frame began (a frame rewrites row 21
    from its first column, or starts with a move there)."""
    starts = [data.rfind(b"\r"), data.rfind(b"\x1b[21;")]
    cells, _ = cp437_screen(data[:max(starts)] if max(starts) > 0 else data)
    row = row_text(cells, 21)
    text = " " * 80 + fixtures_message() + " " * 80
    return text.find(row) if row.strip() else -1


def fixtures_message():
    return fixtures.marquee()


def case_slow_caller():
    # A 2400-baud caller (240 bytes a second) and one at full speed, side by
    # side: after 20 s the slow one's marquee is where the clock has it, and
    # its closing begins within a frame or two of the Escape.
    fast, slow = Call(link="socket"), Call(link="socket", slow_buffer=1024)
    try:
        until = time.monotonic() + 20
        while time.monotonic() < until:
            fast.pump(0.01)
            slow.pump(0.05, rate=240)
        # What each has received so far, read to its end.
        fast.pump(0.2)
        at_fast, at_slow = marquee_position(fast.output), marquee_position(slow.output)
        # The line's rate as the test could give it: on a busy machine the
        # test itself may carry less, and a frame then takes longer.
        carried_rate = max(60, 240 - slow.line.lost / 20)
        print(f"after 20 s: full speed at {at_fast}, 240 B/s ({carried_rate:.0f} carried) at {at_slow}; "
              f"{len(slow.output)} bytes to the slow one")
        # A whole-row frame takes the slow line a third of a second (three
        # columns), and the one shown may be the one before the one on its
        # way: ten columns at most at 240 B/s, where unpaced it would be 90
        # behind.
        check(at_fast > 100 and abs(at_fast - at_slow) <= 10 * 240 / carried_rate,
              f"the slow caller's marquee at {at_slow}, not {at_fast}")
        sent = len(slow.output)
        slow.send(ESC)
        escape_at = time.monotonic() - slow.started
        while slow.process.poll() is None and time.monotonic() - slow.started < escape_at + 30:
            slow.pump(0.05, rate=240)
        slow.pump(1.0, rate=240)
        # The name's first step arrives within two frames' bytes of the
        # Escape at the line's speed.
        name_at = None
        seen = b""
        for when, data in slow.arrivals:
            seen += data
            if b"The Thistlewickharbor BBS" in seen and len(seen) > sent:
                name_at = when
                break
        check(name_at is not None and name_at - escape_at < 1.0,
              f"the closing reached the slow caller {None if name_at is None else round(name_at - escape_at, 2)} s "
              "after the Escape")
        check(slow.process.returncode == 0, f"the slow caller's door ended with {slow.process.returncode}")
        fast.send(ESC)
        check(fast.wait_exit(10) == 0, "the fast caller's door did not end")
    finally:
        fast.close()
        slow.close()


class Relayed(Call):
    """A caller behind a relay that takes everything at once (telnetd,
    sshd, socat, a board's proxy), the door under a pseudo-terminal as
    telnetd runs it; pumped as a slow caller's program is."""

    def __init__(self):
        super().__init__(link="pty")

    def pump(self, seconds, rate=None):
        return self.pump_relay(seconds, rate) if rate else super().pump(seconds)

    def type(self, data):
        self.send(data)


def case_relay_pacing():
    # Paced by the caller's answers, a 2400 bps caller behind a relay keeps
    # up with a full-speed caller. TWAD_RELAY_SECONDS and TWAD_RELAY_RATE
    # change the run (300 bps: 30).
    seconds = float(os.environ.get("TWAD_RELAY_SECONDS", "20"))
    rate = float(os.environ.get("TWAD_RELAY_RATE", "240"))
    slow = Relayed()
    try:
        relayed_caller_keeps_up("behind a relay", slow, seconds, rate)
        check(slow.process.wait(5) == 0, f"the relayed caller's door ended with {slow.process.returncode}")
        cells, _ = cp437_screen(slow.output)
        check_credits(cells, "the relayed caller at the end")
        check(b"\x1b[21;1R" not in slow.output, "an answer echoed back")
    finally:
        slow.close()


def case_silent_caller():
    # A terminal that never answers the question: asked once, never waited
    # for, the run as without answers.
    call = Call(link="socket", answers=False)
    try:
        run_to_the_end(call, escape_after=3.0, what="a terminal that does not answer")
        check(call.output.count(b"\x1b[6n") == 1, f"asked {call.output.count(b'[6n')} times, not once")
        frames = call.output.count(b"\x1b[21;")
        check(frames >= 20, f"{frames} marquee frames in 3 s")
        cells, _ = cp437_screen(call.output)
        check_credits(cells, "a terminal that does not answer")
    finally:
        call.close()


def case_split_keys():
    # An arrow over a slow link: ESC, then the rest 10 ms later (CSI and
    # SS3), and a telnet subnegotiation for a 27-row window split after
    # IAC SB: none of it is an Escape. Then a lone Escape is.
    call = Call(link="door32", telnet_drop=True)
    try:
        call.pump(1.0)
        for rest in (b"[A", b"OA"):
            call.send(ESC)
            time.sleep(0.01)
            call.send(rest)
            call.pump(0.3)
        call.send(b"\xff\xfa\x1f\x00\x50\x00")
        call.pump(0.05)
        call.send(b"\x1b\xff\xf0")
        call.pump(1.0)
        check(call.process.poll() is None, f"the marquee ended at a split key or subnegotiation: {call.process.poll()}")
        check(b"\xff" not in call.output, "the door sent a telnet command on a board's connection")
        run_to_the_end(call, escape_after=0.1, what="after the split keys")
    finally:
        call.close()


def case_drop_file_handles():
    # Line 2 of DOOR32.SYS is believed only where it names a connection;
    # otherwise the connection is standard input and output, and where
    # they are none either the door says so and sends nothing.
    folder = tempfile.mkdtemp(prefix="twad-drop-")
    regular = os.path.join(folder, "notes.txt")
    open(regular, "w").close()
    cases = [("a regular file", lambda: os.open(regular, os.O_RDWR)),
             ("a directory", lambda: os.open(folder, os.O_RDONLY)),
             ("/dev/null", lambda: os.open(os.devnull, os.O_RDWR)),
             ("-1", None), ("0", None)]
    for what, opener in cases:
        for stdio_is_a_connection in (True, False):
            fd = opener() if opener else None
            handle = 100 if fd is not None else int(what)
            if fd is not None:
                os.dup2(fd, 100, inheritable=True)
                os.close(fd)
            drop = os.path.join(folder, "DOOR32.SYS")
            with open(drop, "w", newline="") as f:
                f.write("\r\n".join(["2" if what != "0" else "0", str(handle), "0", "BBS", "1", "N", "a", "10", "30",
                                      "1", "1"]) + "\r\n")
            # The board wrote the upper-case name; the sysop typed the other.
            named = os.path.join(folder, "door32.sys")
            pass_fds = [100] if fd is not None else []
            if stdio_is_a_connection:
                caller, door_end = socket.socketpair()
                process = subprocess.Popen([program("twad"), "--door", named], stdin=door_end, stdout=door_end,
                                           stderr=subprocess.PIPE, pass_fds=pass_fds, preexec_fn=die_with_this_test)
                door_end.close()
                caller.settimeout(5)
                got = b""
                try:
                    while b"\x1b[21;" not in got:
                        data = caller.recv(65536)
                        if not data:
                            break
                        got += data
                except socket.timeout:
                    pass
                caller.sendall(ESC)
                try:
                    status = process.wait(15)
                except subprocess.TimeoutExpired:
                    process.kill()
                    status = None
                check(status == 0 and b"\x1b[21;" in got,
                      f"handle {what}, stdio a socket: status {status}, {len(got)} bytes to the caller")
                caller.close()
            else:
                result = subprocess.run([program("twad"), "--door", named], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, pass_fds=pass_fds,
                                        timeout=10, preexec_fn=die_with_this_test)
                err = result.stderr.decode()
                check(result.returncode == 1 and err.startswith("twad: ") and err.count("\n") == 1,
                      f"handle {what}, stdio /dev/null: status {result.returncode}, said {err!r}")
            if fd is not None:
                os.close(100)
            check(os.path.getsize(regular) == 0, f"handle {what}: the title written into the file")
    shutil.rmtree(folder)


def case_idle_caller():
    # A caller who types nothing (the terminal's answers are no typing) is
    # done after --idle minutes: the closing, as after an Escape.
    call = Call(link="socket", extra_args=("--idle", "1"))
    try:
        call.pump(55)
        check(call.process.poll() is None, "ended before the caller had idled a minute")
        check(call.questions > 10, f"only {call.questions} questions answered while idle")
        status = call.wait_exit(15)
        check(status == 0, f"exit status {status} when the caller idled")
        cells, _ = cp437_screen(call.output)
        check_credits(cells, "when the caller idled")
    finally:
        call.close()


def case_fifty_callers():
    calls = [Call(link="socket") for _ in range(50)]
    try:
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            for call in calls:
                call.pump(0.002)
        for call in calls:
            call.send(ESC)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline and any(c.process.poll() is None for c in calls):
            for call in calls:
                call.pump(0.002)
        for call in calls:
            call.pump(0.05)
        ended = sum(1 for c in calls if c.process.poll() == 0)
        check(ended == 50, f"{ended} of 50 callers' doors ended with status 0")
        for i, call in enumerate(calls):
            cells, _ = cp437_screen(call.output)
            if not row_text(cells, 1).startswith("artwork & coding by"):
                fail(f"caller {i}: no credits at the end")
                break
    finally:
        for call in calls:
            call.close()


def case_time_left():
    # One minute left: the marquee gives way to the closing at its end, as
    # after an Escape, and the door ends.
    call = Call(link="door32", minutes=1)
    try:
        call.pump(58)
        check(call.process.poll() is None, "ended before the caller's time was up")
        status = call.wait_exit(10)
        check(status == 0, f"exit status {status} when the time ran out")
        cells, _ = cp437_screen(call.output)
        check_credits(cells, "when the time ran out")
    finally:
        call.close()


def case_door_sys_24_rows():
    lines = ["COM1:", "38400", "8", "1", "38400", "Y", "N", "Y", "Y", "A Caller", "Town", "555", "555", "pw", "20",
             "5", "12/25/26", "3600", "60", "GR", "24"] + ["0"] * 31
    call = Call(link="socket", drop="\r\n".join(lines) + "\r\n")
    try:
        run_to_the_end(call, what="DOOR.SYS")
        rows = [int(m.group(1)) for m in re.finditer(rb"\x1b\[(\d+);\d+H", call.output)]
        check(rows and max(rows) <= 24, f"a row past 24 reached: {max(rows) if rows else None}")
        title, _ = cp437_screen(title_part(call.output), rows=24)
        check_title(title, "DOOR.SYS at 24 rows", rows=24)
        check_ansi_sys(call.output, "DOOR.SYS")
    finally:
        call.close()


def luit_with_code_page_437():
    """Debian's luit package, which reads code page 437: the one the tests'
    set-up unpacked (TWAD_LUIT), one on the PATH, or one unpacked here from
    the package; x11-utils' older luit has no code page 437."""
    def reads_437(luit):
        try:
            listed = subprocess.run([luit, "-list"], capture_output=True, text=True, timeout=10).stdout
        except OSError:
            return False
        return any(line.strip().startswith("CP437:") for line in listed.splitlines())
    for luit in (os.environ.get("TWAD_LUIT"), shutil.which("luit")):
        if luit and reads_437(luit):
            return luit
    folder = os.path.join(tempfile.gettempdir(), "twad-luit")
    unpacked = os.path.join(folder, "usr", "bin", "luit")
    if not os.path.exists(unpacked):
        os.makedirs(folder, exist_ok=True)
        fetched = subprocess.run(["apt-get", "download", "luit"], cwd=folder, capture_output=True)
        debs = [f for f in os.listdir(folder) if f.startswith("luit_") and f.endswith(".deb")]
        if fetched.returncode == 0 and debs:
            subprocess.run(["dpkg-deb", "-x", os.path.join(folder, debs[0]), folder], check=True)
    if os.path.exists(unpacked) and reads_437(unpacked):
        return unpacked
    raise SystemExit("FAILED: no luit that reads code page 437: install Debian's luit package, or run tools/test.sh, "
                     "which unpacks it into tests/door/luit")


class PtyClient(CallersTerminal):
    """A caller's program (telnet, ssh) in a pseudo-terminal of 25 x 80, as
    the caller's terminal runs it: what it writes read at `rate` bytes a
    second at most (a modem's line behind it), the position question
    answered as it is read, keys typed into it."""

    def __init__(self, argv, env=None):
        super().__init__(self.type)
        self.pid, self.master = pty.fork()
        self.caller = self.master
        if self.pid == 0:
            die_with_this_test()
            fcntl.ioctl(1, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.execvpe(argv[0], argv, dict(os.environ, TERM="ansi-bbs", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                                              **(env or {})))
        self.line = None

    def pump(self, seconds, rate=None):
        if rate:
            self.line = self.line or Line(rate)
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if not select.select([self.master], [], [], 0.01)[0]:
                continue
            room = self.line.room() if rate else 65536
            if room == 0:
                time.sleep(0.005)
                continue
            try:
                data = os.read(self.master, room)
            except OSError:
                return False
            if not data:
                return False
            if rate:
                self.line.carried(len(data))
            self.shown(data)
        return True

    def type(self, data):
        self.send(data)

    def ended(self):
        try:
            pid, _ = os.waitpid(self.pid, os.WNOHANG)
        except ChildProcessError:
            return True
        return pid != 0

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.master)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def socket_activated(argv):
    """argv on a port of its own, a connection at a time, as inetd or a
    systemd .socket with Accept=yes start it."""
    port = free_port()
    server = subprocess.Popen(["systemd-socket-activate", "--inetd", "-a", "-l", f"127.0.0.1:{port}"] + argv,
                              stderr=subprocess.PIPE, preexec_fn=die_with_this_test)
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), 0.1).close()
            break
        except OSError:
            time.sleep(0.05)
    return server, port


def telnet_caller(port, luit):
    return PtyClient([luit, "-encoding", "CP437", "--", "telnet", "-E", "-8", "127.0.0.1", str(port)])


def case_telnet_line_of_its_own():
    # twad --door --telnet on a port of its own; Debian's telnet meets it
    # first: the door asks for character mode, so Escape reaches it
    # without Enter, and nothing is echoed over the picture.
    luit = luit_with_code_page_437()
    server, port = socket_activated([program("twad"), "--door", "--telnet"])
    # The probe above was a connection too: its door saw a hang-up.
    time.sleep(0.3)
    caller = telnet_caller(port, luit)
    try:
        caller.pump(3.0)
        cells, _ = screen_of(caller.output)
        check_title(cells, "the title over a telnet line of its own")
        caller.type(ESC)
        caller.pump(1.0)
        before = screen_of(caller.output)[0]
        check(row_text(before, 22).strip() == "\u2500" * 80 or "The Thistlewickharbor" in row_text(before, 21)
              or row_text(before, 1).startswith("artwork"), f"row 22 after the Escape: {row_text(before, 22)!r}")
        caller.pump(8.0)
        cells, _ = screen_of(caller.output)
        text = [row_text(cells, r) for r in range(1, 26)]
        check(text[0].startswith("artwork & coding by Quillrat [TideWyrm]"),
              "Escape did not reach the door without Enter: " + repr(text[19:23]))
        check(not any("^[" in line for line in text), "an echoed ^[ on the screen")
    finally:
        caller.close()
        server.kill()
        server.wait()


def case_systemd_example_units():
    # The example socket and service a sysop copies: the service's command
    # run as the socket starts it (a connection a time, the connection as
    # standard input and output), met by a telnet client that tells a
    # 20-row window.
    units = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "systemd")
    with open(os.path.join(units, "twad-door.socket")) as f:
        socket_unit = f.read()
    with open(os.path.join(units, "twad-door@.service")) as f:
        service = f.read()
    check("Accept=yes" in socket_unit, "the socket does not start a door a connection")
    check(re.search(r"^MaxConnections=\d+$", socket_unit, re.M) is not None, "no MaxConnections")
    for setting in ("StandardInput=socket", "DynamicUser=yes", "ProtectSystem=strict", "NoNewPrivileges=yes"):
        check(setting in service.splitlines(), f"the service lacks {setting}")
    command = re.search(r"^ExecStart=(\S+) (.*)$", service, re.M)
    check(command is not None and command.group(1) == "/usr/games/twad", "ExecStart is not /usr/games/twad")
    server, port = socket_activated([program("twad")] + command.group(2).split())
    time.sleep(0.3)
    caller = socket.create_connection(("127.0.0.1", port), 5)
    try:
        caller.settimeout(5)
        got = b""
        while b"\xff\xfd\x1f" not in got:
            got += caller.recv(4096)
        check(got.startswith(b"\xff\xfb\x01\xff\xfb\x03\xff\xfd\x1f"), f"the door's requests: {got[:12]!r}")
        # Agreed, and a small window: 80 x 20, which shows the title alone.
        caller.sendall(b"\xff\xfd\x01\xff\xfd\x03\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x14\xff\xf0")
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            try:
                data = caller.recv(65536)
            except socket.timeout:
                break
            got += data
            asked = got.count(b"\x1b[6n")
            caller.sendall(b"\x1b[21;1R" * (asked - got[:-len(data)].count(b"\x1b[6n")))
        caller.sendall(ESC)
        while True:
            try:
                data = caller.recv(65536)
            except socket.timeout:
                break
            if not data:
                break
            got += data
        rows = [int(m.group(1)) for m in re.finditer(rb"\x1b\[(\d+);\d+H", got)]
        check(rows and max(rows) == 20, f"the last row written {max(rows) if rows else None}, not the window's 20")
        check(b"artwork & coding by Quillrat [TideWyrm]" in got, "no credits for the socket's caller")
        after_requests = got[9:]
        check(not re.search(rb"\r(?![\n\x00])", after_requests), "a bare carriage return on the telnet line")
    finally:
        caller.close()
        server.kill()
        server.wait()


def relayed_caller_keeps_up(what, caller, seconds=15, rate=240):
    """The caller at `rate` bytes a second beside a full-speed socket
    caller: at 2400 bps the marquees within about a second, the closing's
    last byte within 5 s of the Escape. At 300 bps a marquee frame alone
    takes the line 3 s: within two frames' time there, the closing within
    25 s."""
    frame_time = 88 / rate
    # The full-speed caller starts once the door has begun (its first
    # question has come), as the relayed one's starts later.
    for _ in range(100):
        if caller.output:
            break
        caller.pump(0.05, rate)
    fast = Call(link="socket")
    try:
        until = time.monotonic() + seconds
        lost_before = caller.line.lost if caller.line else 0.0
        while time.monotonic() < until:
            fast.pump(0.005)
            caller.pump(0.02, rate)
        fast.pump(0.2)
        # The line's rate as the test could give it: on a busy machine the
        # test itself may carry less, and a frame then takes longer.
        carried_rate = max(rate / 4, rate - (caller.line.lost - lost_before) / seconds)
        frame_time = 88 / carried_rate
        data = caller.output
        if isinstance(caller, PtyClient):  # through luit
            data = data.decode("utf-8", "replace").encode("cp437", "replace")
        at_fast, at_slow = marquee_position(fast.output), marquee_position(data)
        behind = (at_fast - at_slow) * 0.1
        print(f"{what}: after {seconds:.0f} s at {rate:.0f} B/s ({carried_rate:.0f} carried) the marquee "
              f"{behind:.1f} s behind a full-speed caller's (columns {at_slow} and {at_fast})")
        # The frame shown was sent up to two frames' time on the line ago,
        # and its answer's way back through the relay and the door's wait
        # for its next mark come on top, longer on a busy machine or in a
        # sanitizer's build: at 2400 bps 2 s, where an unpaced door falls
        # tens of seconds behind.
        check(at_fast > 50 and at_slow > 0 and abs(behind) <= max(1.5, 2 * frame_time + 1.25),
              f"{what}: the marquee {behind:.1f} s behind")
        caller.type(ESC)
        escape_at = time.monotonic() - caller.started
        while caller.pump(0.1, rate) and time.monotonic() - caller.started < escape_at + 60:
            pass
        credits = [when for when, _ in caller.arrivals if when > escape_at]
        seen = caller.output.rfind(b"Copyright (c) 1996 No Rights Reserved")
        last_at = credits[-1] if credits and seen >= 0 else None
        print(f"{what}: the closing's last byte {None if last_at is None else round(last_at - escape_at, 2)} s after "
              "the Escape")
        check(last_at is not None and last_at - escape_at < (5.0 if rate >= 240 else 25.0),
              f"{what}: the closing's last byte {None if last_at is None else round(last_at - escape_at, 1)} s "
              f"after the Escape; the last received: {caller.output[-80:]!r}")
        fast.send(ESC)
        fast.wait_exit(10)
    finally:
        fast.close()


def case_telnetd_relay():
    # The board's way for a stdio door: inetd starts telnetd, which runs
    # the door under a pseudo-terminal; the caller's Debian telnet behind
    # luit, on a 2400 bps line.
    luit = luit_with_code_page_437()
    folder = tempfile.mkdtemp(prefix="twad-telnetd-")
    login = os.path.join(folder, "door")
    with open(login, "w") as f:
        f.write(f"#!/bin/sh\nexec {program('twad')} --door\n")
    os.chmod(login, 0o755)
    server, port = socket_activated(["/usr/sbin/telnetd", "-h", "-E", login])
    time.sleep(0.3)
    caller = telnet_caller(port, luit)
    try:
        relayed_caller_keeps_up("behind telnetd", caller)
        cells, _ = screen_of(caller.output)
        # Below them, telnet's own word that the connection closed.
        check(row_text(cells, 1).startswith("artwork & coding by Quillrat [TideWyrm]"),
              f"behind telnetd, row 1 at the end: {row_text(cells, 1)!r}")
    finally:
        caller.close()
        server.kill()
        server.wait()
        shutil.rmtree(folder)


def sshd_serving(force_command):
    """OpenSSH's sshd on a port of its own for this user, every session
    running the door as a board's ForceCommand does."""
    folder = tempfile.mkdtemp(prefix="twad-sshd-")
    for name in ("host", "user"):
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(folder, name)], check=True)
    shutil.copy(os.path.join(folder, "user.pub"), os.path.join(folder, "authorized_keys"))
    port = free_port()
    config = os.path.join(folder, "sshd_config")
    with open(config, "w") as f:
        f.write(f"Port {port}\nListenAddress 127.0.0.1\nHostKey {folder}/host\nAuthorizedKeysFile {folder}/authorized_keys\n"
                f"PidFile {folder}/pid\nPermitRootLogin yes\nStrictModes no\nUsePAM no\nPasswordAuthentication no\n"
                f"ForceCommand {force_command}\n")
    if os.geteuid() == 0:
        os.makedirs("/run/sshd", exist_ok=True)  # its privilege separation directory
    server = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config], stderr=subprocess.PIPE,
                              preexec_fn=die_with_this_test)
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), 0.1).close()
            break
        except OSError:
            time.sleep(0.05)
    return server, port, folder


def ssh_caller(port, folder, tty_flag, luit):
    ssh = ["ssh", tty_flag, "-p", str(port), "-i", os.path.join(folder, "user"), "-o", "StrictHostKeyChecking=no",
           "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR", "127.0.0.1"]
    if tty_flag == "-T":
        # ssh -T leaves the terminal as it is: raw, as a caller's program
        # that sends keys at once has it.
        ssh = ["sh", "-c", "stty raw -echo; exec " + " ".join(ssh)]
    return PtyClient([luit, "-encoding", "CP437", "--"] + ssh)


def case_sshd_force_command():
    # A board's SSH entrance: sshd with a ForceCommand runs the door, on a
    # pseudo-terminal (-tt) or on pipes (-T), for a 2400 bps caller.
    luit = luit_with_code_page_437()
    server, port, folder = sshd_serving(f"{program('twad')} --door")
    try:
        for flag in ("-tt", "-T"):
            caller = ssh_caller(port, folder, flag, luit)
            try:
                relayed_caller_keeps_up(f"behind sshd {flag}", caller)
            finally:
                caller.close()
    finally:
        server.kill()
        server.wait()
        shutil.rmtree(folder)


def case_telnet_through_luit():
    # Debian's telnet client to a stand-in board that hands the connection
    # to the door as a DOOR32.SYS telnet handle; the client in a
    # pseudo-terminal behind luit, which turns code page 437 into UTF-8,
    # read by libvterm.
    luit = luit_with_code_page_437()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    env = dict(os.environ, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    pid, master = pty.fork()
    if pid == 0:
        die_with_this_test()
        fcntl.ioctl(1, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.execvpe(luit, [luit, "-encoding", "CP437", "--", "telnet", "-E", "-8", "127.0.0.1", str(port)], env)
    listener.settimeout(10)
    connection, _ = listener.accept()
    # The board asks for character mode, as boards do.
    connection.sendall(b"\xff\xfb\x01\xff\xfb\x03")
    handle = connection.fileno()
    drop = tempfile.NamedTemporaryFile("w", delete=False, newline="")
    drop.write("\r\n".join(["2", str(handle), "38400", "BBS", "1", "Name", "alias", "20", "30", "1", "1"]) + "\r\n")
    drop.close()
    door = subprocess.Popen([program("twad"), "--door", drop.name], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, pass_fds=[handle], preexec_fn=die_with_this_test)
    connection.close()
    output = b""

    def pump(seconds):
        nonlocal output
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if select.select([master], [], [], 0.05)[0]:
                try:
                    output += os.read(master, 65536)
                except OSError:
                    return

    try:
        pump(2.5)
        cells, _ = screen_of(output)
        check_title(cells, "the title through telnet and luit")
        shown = [row_text(cells, r) for r in range(1, 26)]
        check(any(re.search(r"This file was d\S*$", line.rstrip()) for line in shown),
              "no marquee for the telnet caller: " + repr(shown[20:22]))
        os.write(master, ESC)
        try:
            door.wait(15)
        except subprocess.TimeoutExpired:
            pass
        pump(1.0)
        check(door.poll() == 0, f"the door's status {door.poll()} after Escape over telnet")
        cells, _ = screen_of(output)
        text = [row_text(cells, r) for r in range(1, 26)]
        check(any(line.startswith("artwork & coding by Quillrat [TideWyrm]") for line in text),
              "no credits for the telnet caller: " + repr(text[:4]))
    finally:
        if door.poll() is None:
            door.kill()
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except OSError:
            pass
        os.unlink(drop.name)
        listener.close()


def ansilove_cells_unlike(data, rows, name):
    """How many cells of `rows` (rows from 1: lists of (code page 437 byte,
    glyph, colour), None for a row not judged) ansilove draws otherwise from
    data: each cell's 8 x 16 pixels must be the glyph ansilove draws for the
    byte (from a sheet of those glyphs it drew in white), in the colour of
    the VGA palette, on black. Returns the count and the picture's size."""
    import zlib
    glyphs = sorted({cell[0] for row in rows if row for cell in row})
    folder = tempfile.mkdtemp(prefix="twad-ansilove-")

    def render(file_name, content):
        source, picture = os.path.join(folder, file_name + ".ans"), os.path.join(folder, file_name + ".png")
        with open(source, "wb") as f:
            f.write(content)
        subprocess.run(["ansilove", "-c", "80", "-o", picture, source], check=True, capture_output=True,
                       preexec_fn=die_with_this_test)
        return read_png(picture, zlib)

    _, _, sheet = render("sheet", b"\x1b[0;1;37;40m" + bytes(glyphs) + b"\r\n")
    masks = {}
    for i, glyph in enumerate(glyphs):
        masks[glyph] = tuple(sheet(i * 8 + x, y) == 0xFFFFFF for y in range(16) for x in range(8))
    check(len(set(masks.values())) == len(glyphs), "ansilove draws two of the glyphs alike")
    width, height, pixel = render(name, data)
    palette = fixtures.VGA_RGB
    wrong = 0
    for r, row in enumerate(rows, start=1):
        if row is None:
            continue
        if r * 16 > height:
            wrong += len(row)
            continue
        for c, (glyph, _, colour) in enumerate(row, start=1):
            shown = [pixel((c - 1) * 8 + x, (r - 1) * 16 + y) for y in range(16) for x in range(8)]
            wanted = [palette[colour] if lit else 0 for lit in masks[glyph]]
            if shown != wanted:
                if wrong < 3:
                    print(f"{name}: row {r}, column {c}: not glyph {glyph:02X} in colour {colour}")
                wrong += 1
    shutil.rmtree(folder, ignore_errors=True)
    return wrong, width, height


def case_ansilove_renders_the_title():
    # The title's byte stream as the ANSI art scene's renderer draws it, cell
    # by cell against the fixture (rows 1-20: row 21 is the marquee's).
    call = Call(link="socket")
    try:
        run_to_the_end(call, escape_after=0.5)
    finally:
        call.close()
    title = fixtures.title()
    wrong, width, height = ansilove_cells_unlike(title_part(call.output), title[:20], "title")
    check(width == 640 and height >= 20 * 16, f"ansilove drew {width} x {height} pixels")
    print(f"ansilove: {width} x {height} pixels, {wrong} cells of rows 1-20 unlike the fixture")
    check(wrong == 0, f"{wrong} cells of the title as ansilove draws it unlike the fixture")


def read_sauce(record):
    """The fields of a 128-byte SAUCE record, as its format lays them out."""
    check(len(record) == 128, f"a SAUCE record of {len(record)} bytes")
    fields = {}
    at = 0
    for name, size in [("id", 5), ("version", 2), ("title", 35), ("author", 20), ("group", 20), ("date", 8),
                       ("file_size", 4), ("data_type", 1), ("file_type", 1), ("tinfo1", 2), ("tinfo2", 2),
                       ("tinfo3", 2), ("tinfo4", 2), ("comments", 1), ("flags", 1), ("tinfos", 22)]:
        raw = record[at:at + size]
        at += size
        if name in ("id", "version", "title", "author", "group", "date"):
            fields[name] = raw.decode("cp437").rstrip(" ")
        elif name == "tinfos":
            fields[name] = raw.rstrip(b"\0").decode("cp437")
            fields["tinfos_padding"] = raw[len(raw.rstrip(b"\0")):]
        else:
            fields[name] = int.from_bytes(raw, "little")
    return fields


def case_twad_ans_display_file():
    # TWAD.ANS as a board shows it: the art up to the end-of-file byte,
    # nothing after it but the SAUCE record, whose fields say what the art
    # is; ansilove draws the title and, on row 21, the message's first 80
    # characters in the marquee's white.
    with open(os.path.join(BUILD, "TWAD.ANS"), "rb") as f:
        data = f.read()
    end = data.find(b"\x1a")
    check(end > 0, "no end-of-file byte in TWAD.ANS")
    check(len(data) == end + 1 + 128, f"{len(data) - end - 1} bytes after the end-of-file byte, not the 128 of SAUCE")
    art = data[:end]
    check(all(b >= 0x20 or b in (0x1B, 0x0D, 0x0A) for b in art), "a control byte in the art other than ESC, CR, LF")
    check(b"\x1b[6n" not in art and b"\x1b[?" not in art, "a sequence ANSI.SYS does not know in the art")
    sauce = read_sauce(data[end + 1:])
    wanted = {"id": "SAUCE", "version": "00", "title": "The Thistlewickharbor BBS", "author": "Quillrat",
              "group": "TideWyrm", "date": "19960601", "file_size": end, "data_type": 1, "file_type": 1,
              "tinfo1": 80, "tinfo2": 22, "tinfos": "IBM VGA"}
    for name, value in wanted.items():
        check(sauce[name] == value, f"SAUCE {name}: {sauce[name]!r}, not {value!r}")
    check(set(sauce["tinfos_padding"]) <= {0}, "the font name padded with other than NUL")
    title = fixtures.title()
    message = fixtures_message()[:80]
    rows = title[:20] + [[(ord(c), c, 15) for c in message]] + [title[21]]
    wrong, width, height = ansilove_cells_unlike(data, rows, "TWAD.ANS")
    print(f"TWAD.ANS: {len(data)} bytes, ansilove {width} x {height} pixels, {wrong} cells unlike the title")
    check(width == 640 and height == 22 * 16, f"ansilove drew {width} x {height} pixels, not 22 rows of 80")
    check(wrong == 0, f"{wrong} cells of TWAD.ANS as ansilove draws it unlike the title")


def read_png(path, zlib):
    with open(path, "rb") as f:
        data = f.read()
    width, height = struct.unpack(">II", data[16:24])
    depth, kind = data[24], data[25]
    chunks, at, palette = b"", 8, None
    while at < len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        name = data[at + 4:at + 8]
        if name == b"IDAT":
            chunks += data[at + 8:at + 8 + length]
        elif name == b"PLTE":
            palette = data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(chunks)
    size = {2: 3, 6: 4, 3: 1}[kind]
    if depth != 8 and kind != 3:
        raise ValueError(f"a PNG of depth {depth}")
    stride = (width * size * depth + 7) // 8
    pixels = bytearray(height * stride)
    for y in range(height):
        kind_of_filter = raw[y * (stride + 1)]
        line = raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        for x in range(stride):
            a = pixels[y * stride + x - size] if x >= size else 0
            b = pixels[(y - 1) * stride + x] if y > 0 else 0
            c = pixels[(y - 1) * stride + x - size] if x >= size and y > 0 else 0
            if kind_of_filter == 0:
                p = 0
            elif kind_of_filter == 1:
                p = a
            elif kind_of_filter == 2:
                p = b
            elif kind_of_filter == 3:
                p = (a + b) >> 1
            else:
                e = a + b - c
                pa, pb, pc = abs(e - a), abs(e - b), abs(e - c)
                p = a if pa <= pb and pa <= pc else b if pb <= pc else c
            pixels[y * stride + x] = (line[x] + p) & 0xFF

    def pixel(x, y):
        at = y * stride + x * size
        if kind == 3:
            bit = x * depth
            index = pixels[y * stride + bit // 8] >> (8 - depth - bit % 8) & ((1 << depth) - 1)
            i = index * 3
            return palette[i] << 16 | palette[i + 1] << 8 | palette[i + 2]
        return pixels[at] << 16 | pixels[at + 1] << 8 | pixels[at + 2]
    return width, height, pixel


CASES = harness.cases_of(globals())

if __name__ == "__main__":
    harness.run_case(CASES, CASE)
