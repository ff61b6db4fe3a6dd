#!/usr/bin/env python3
"""twad.exe --door under wine, started by a stand-in Windows board that
hands it the caller's socket, as Windows boards do; the caller's side is
this test (a BBS terminal that answers the position question), or Debian's
telnet through luit, read back by libvterm. The checks and the caller's
terminal are the Unix door's own (tests/door/door_test.py).

usage: wine_door_test.py CASE WINE BUILD_DIR STAND_IN_BOARD_EXE
CASE: caller_sees_it, telnet_through_luit, hang_up_mid_marquee, slow_caller,
bad_drop_file or not_a_socket."""
import os
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "door"))
import door_test as door  # noqa: E402

CASE, WINE, BUILD, BOARD = sys.argv[1:5]
door.BUILD = BUILD  # the host's libvterm reader is built there
TWAD = os.path.join(BUILD, "twad.exe")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def door_end(board, terminal, seconds=20):
    """How the door ended, as the board says, read while the caller's
    terminal shows what comes; None if it did not within `seconds`."""
    ended = None
    until = time.monotonic() + seconds
    while ended is None and time.monotonic() < until:
        terminal.pump(0.5)
        ended = board.ended(0.01)
    return ended


class Board:
    """The stand-in board under wine, listening for one caller."""

    def __init__(self, *board_arguments):
        self.folder = tempfile.mkdtemp(prefix="twad-wine-board-")
        self.port = free_port()
        self.process = subprocess.Popen([WINE, BOARD, str(self.port), "Z:" + self.folder.replace("/", "\\"),
                                         *board_arguments, TWAD, "--door"],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                        preexec_fn=door.die_with_this_test)
        said = self.process.stdout.readline().strip()
        door.check(said == "listening", f"the stand-in board said {said!r}")

    def ended(self, seconds):
        """How the door ended, as the board says: (status, greeting sent), or None."""
        try:
            self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None
        line = self.process.stdout.read().strip()
        words = line.split()
        if len(words) < 5 or words[:2] != ["door", "ended"]:
            door.fail(f"the stand-in board said {line!r}")
            return None
        return int(words[2].rstrip(",")), words[4] == "sent"

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Caller(door.CallersTerminal):
    """A BBS terminal on a socket to the board."""

    def __init__(self, port, answers=True):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=10)
        super().__init__(self.socket.sendall, answers)
        self.caller = self.socket.fileno()
        self.line = None

    pump = door.Call.pump  # the Unix door's caller, reading the same way

    def close(self):
        self.socket.close()


def case_caller_sees_it():
    board = Board()
    caller = Caller(board.port)
    try:
        caller.pump(3)
        cells, _ = door.cp437_screen(door.title_part(caller.output))
        door.check_title(cells, "the Windows door's title")
        door.check_ansi_sys(caller.output, "the Windows door")
        door.check(b"\xff" not in caller.output, "a telnet command from the door")
        door.check(door.marquee_position(caller.output) > 0, "no marquee for the caller")
        caller.send(door.ESC)
        ended = door_end(board, caller)
        caller.pump(0.5)
        door.check(ended == (0, True), f"the door's end as the board saw it: {ended}")
        art, _, after = caller.output.partition(b"\r\nBack at the board.\r\n")
        cells, _ = door.cp437_screen(art)
        door.check_credits(cells, "the Windows door's closing")
        door.check(after == b"", "more after the board's greeting")
        door.check(b"Back at the board." in caller.output, "the board could not greet its caller after the door")
    finally:
        caller.close()
        board.close()


def case_telnet_through_luit():
    luit = door.luit_with_code_page_437()
    board = Board("--character-mode")
    client = door.PtyClient([luit, "-encoding", "CP437", "--", "telnet", "-E", "-8", "127.0.0.1", str(board.port)])
    try:
        client.pump(4)
        cells, _ = door.screen_of(client.output)
        door.check_title(cells, "the title through telnet and luit")
        client.type(door.ESC)
        ended = door_end(board, client)
        door.check(ended is not None and ended[0] == 0, f"the door's end: {ended}")
        client.pump(1)
        cells, _ = door.screen_of(client.output.partition(b"Back at the board.")[0])
        text = [door.row_text(cells, r) for r in range(1, 26)]
        door.check(any(line.startswith("artwork & coding by Quillrat [TideWyrm]") for line in text),
                   "no credits for the telnet caller: " + repr(text[:4]))
    finally:
        client.close()
        board.close()


def case_hang_up_mid_marquee():
    board = Board()
    caller = Caller(board.port)
    try:
        caller.pump(3)
        caller.close()
        hung_up = time.monotonic()
        ended = board.ended(5)
        took = time.monotonic() - hung_up
        print(f"the door ended {took:.2f} s after the hang-up: {ended}")
        door.check(ended is not None and ended[0] == 0, f"the door's end after a hang-up: {ended}")
        door.check(took < 1.0, f"the door took {took:.2f} s to end after the hang-up")
    finally:
        board.close()


def case_slow_caller():
    # A 2400 bps caller (240 bytes a second): the door paces itself by the
    # caller's answers, so that after Escape the closing comes at once
    # rather than behind a backlog of marquee frames.
    board = Board()
    caller = Caller(board.port)
    try:
        caller.pump(15, rate=240)
        caller.send(door.ESC)
        escape = time.monotonic()
        while time.monotonic() - escape < 30 and b"Copyright (c) 1996" not in caller.output:
            if not caller.pump(0.2, rate=240):
                break
        took = time.monotonic() - escape
        print(f"the credits came {took:.1f} s after the Escape at 240 bytes a second")
        door.check(b"Copyright (c) 1996" in caller.output, "no credits for the slow caller")
        door.check(took < 8, f"the credits came {took:.1f} s after the Escape")
    finally:
        caller.close()
        board.close()


def refused(arguments, what):
    result = subprocess.run([WINE, TWAD, "--door", *arguments], capture_output=True, text=True, timeout=60)
    lines = result.stderr.strip().splitlines()
    print(f"{what}: status {result.returncode}, {lines}")
    door.check(result.returncode == 1, f"{what}: status {result.returncode}")
    door.check(len(lines) == 1 and lines[0].startswith("twad: "), f"{what}: said {lines}")
    door.check(result.stdout == "", f"{what}: wrote {result.stdout!r}")


def case_bad_drop_file():
    folder = tempfile.mkdtemp(prefix="twad-wine-drop-")
    bad = os.path.join(folder, "DOOR32.SYS")
    with open(bad, "w") as f:
        f.write("9\r\nnot a handle\r\n")
    refused(["Z:" + bad.replace("/", "\\")], "a bad drop file")
    refused(["Z:" + os.path.join(folder, "MISSING.SYS").replace("/", "\\")], "a missing drop file")
    refused(["-H", "12345"], "a handle that is no socket")


def case_not_a_socket():
    board = Board("--not-a-socket")
    caller = Caller(board.port)
    try:
        ended = board.ended(30)
        door.check(ended is not None and ended[0] == 1, f"a file's handle for a socket: the door's end {ended}")
        caller.pump(0.5)
        door.check(caller.output == b"\r\nBack at the board.\r\n", f"the caller was sent {caller.output[:40]!r}")
    finally:
        caller.close()
        board.close()


if __name__ == "__main__":
    door.harness.run_case(door.harness.cases_of(globals()), CASE)
