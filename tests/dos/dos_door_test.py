#!/usr/bin/env python3
"""TWAD /D DOOR.SYS in DOSBox, as a DOS board in DOSBox runs it: COM1 is
DOSBox's modem, answering calls on a loopback port (the carrier on while
the call lasts), or its null-modem cable, which has no carrier detect; the
test calls as the caller, or puts Debian's telnet behind luit on the line.
What the caller is sent is read by libvterm (the checks are the Unix
door's, tests/door/door_test.py); what the sysop's screen shows, and the
errorlevel, by DOSBox's own dumps (dosbox_test.py).

usage: dos_door_test.py CASE BUILD_DIR"""
import contextlib
import os
import select
import socket
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "door"))
import door_test as door  # noqa: E402
import dosbox_test as dos  # noqa: E402
import harness  # noqa: E402

CASE, BUILD = sys.argv[1:3]
door.BUILD = dos.BUILD = BUILD  # the host's libvterm reader is built there too
ESC = b"\x1b"


def door_sys(port="COM1:", minutes=60, graphics="GR", rows=25):
    """A DOOR.SYS of 52 lines as boards write it: the port, 2400 bps, the
    caller's name and time, the graphics mode and the screen's length."""
    lines = [port, "2400", "8", "1", "N", "Y", "Y", "Y", "Y", "Ada Caller", "Harbour", "207 555 0100",
             "207 555 0101", "SECRET", "10", "3", "06/01/96", str(minutes * 60), str(minutes), graphics,
             str(rows)] + ["0"] * 31
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def status_of(folder):
    got = (dos.read(folder, "STATUS1.TXT") + dos.read(folder, "STATUS0.TXT")).strip()
    return {b"one": 1, b"zero": 0}.get(got)


class Node:
    """DOSBox as a board's node: COM1 a modem that answers the first call
    by itself, WAITDCD for the call as a board waits, then the door; the
    node keeps the line until the caller hangs up (DOSBox's modem loses
    what it has not yet sent when DOSBox ends)."""

    def __init__(self, twad="TWAD /D DOOR.SYS", files=None, cable=False, before=(), after=()):
        self.port = free_port()
        setting = (f"nullmodem port:{self.port} transparent:1" if cable else f"modem listenport:{self.port}")
        answer = ["WAITDCD BYTE"] if cable else ["echo ATS0=1> COM1", "WAITDCD"]
        self.folder, self.process = dos.start_dos(
            answer + list(before) + [twad] + dos.status_commands() + list(after) + ["DUMP"]
            + ([] if cable else ["WAITDCD OFF"]),
            files=dict({"DOOR.SYS": door_sys()}, **(files or {})), serial=setting)

    def call(self):
        """The caller's connection, once the node listens."""
        until = time.monotonic() + 30
        while True:
            try:
                return socket.create_connection(("127.0.0.1", self.port), timeout=5)
            except OSError:
                if time.monotonic() > until:
                    raise
                time.sleep(0.1)

    def ended(self, seconds):
        """Whether the door has ended, and the batch has noted its status
        and dumped the sysop's screen, within `seconds`."""
        dump = os.path.join(self.folder, "SCREEN.BIN")
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            if os.path.exists(dump) and os.path.getsize(dump) == 4007:
                return True
            if self.process.poll() is not None:
                return False
            time.sleep(0.02)
        return False

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Caller:
    """A BBS terminal on the line: what comes, with the times it came."""

    def __init__(self, connection):
        self.socket, self.output, self.started = connection, b"", time.monotonic()
        self.closed_at = None

    def pump(self, seconds):
        until = time.monotonic() + seconds
        while self.closed_at is None and time.monotonic() < until:
            if not select.select([self.socket], [], [], 0.05)[0]:
                continue
            try:
                data = self.socket.recv(65536)
            except OSError:
                data = b""
            if not data:
                self.closed_at = time.monotonic()
                break
            self.output += data

    def send(self, data):
        self.socket.sendall(data)

    def art(self):
        """What the door sent, after the modem's own words (CONNECT)."""
        start = self.output.find(b"\x1b[")
        return self.output[start:] if start >= 0 else b""

    def close(self):
        self.socket.close()


def title_part(data):
    """The bytes up to the first marquee frame (a move to row 21)."""
    end = data.find(b"\x1b[21;")
    return data[:end] if end >= 0 else data


def check_callers_title(data, what):
    """The title against the fixture, and every sequence so far ANSI.SYS's
    (the bytes up to the last sequence's start: the line may be in the
    middle of one)."""
    cells, _ = door.cp437_screen(title_part(data))
    door.check_title(cells, what)
    door.check_ansi_sys(data[:data.rfind(ESC)], what)


def check_local_end(folder, what):
    """The sysop's screen at the end, as after any run: the credits."""
    print(f"the sysop's screen {what}:")
    dos.check_credits(dos.screen_of(folder))


@contextlib.contextmanager
def calling(**node_options):
    """A node and its caller, both ended afterwards however the case ends."""
    node = Node(**node_options)
    caller = None
    try:
        caller = Caller(node.call())
        yield node, caller
    finally:
        if caller is not None:
            caller.close()
        node.close()


def check_the_end(node, caller, what, seconds=30):
    """The door ended within `seconds`, the caller was shown the credits and
    the errorlevel is 0; the caller's cursor at the end."""
    door.check(node.ended(seconds), f"the door did not end {what}")
    caller.pump(1)
    cells, cursor = door.cp437_screen(caller.art())
    door.check_credits(cells, f"the caller's closing {what}")
    door.check(status_of(node.folder) == 0, f"{what}: errorlevel {status_of(node.folder)}")
    return cursor


def case_caller_sees_it():
    # The title, the marquee, the caller's Escape, the credits: on the
    # caller's screen and on the sysop's, errorlevel 0.
    with calling() as (node, caller):
        caller.pump(9)
        check_callers_title(caller.art(), "the caller's title")
        door.check(door.marquee_position(caller.art()) > 0, "no marquee for the caller")
        caller.send(ESC)
        cursor = check_the_end(node, caller, "after the caller's Escape")
        door.check(cursor == (4, 1), f"the caller's cursor at {cursor}, not (4, 1)")
        check_local_end(node.folder, "after the caller's Escape")


def case_local_escape():
    # The sysop's Escape, typed before the door starts, ends the marquee
    # for the caller too.
    with calling(before=["KEYSTUFF " + dos.ESCAPE]) as (node, caller):
        check_the_end(node, caller, "after the sysop's Escape", seconds=40)
        check_callers_title(caller.art(), "the caller's title")


def case_carrier_loss():
    # The caller hangs up mid-marquee: the modem drops the carrier and the
    # door ends at once, errorlevel 0, the sysop's screen left readable.
    with calling() as (node, caller):
        caller.pump(9)
        door.check(door.marquee_position(caller.art()) > 0, "no marquee before the hang-up")
        caller.close()
        hung_up = time.monotonic()
        door.check(node.ended(10), "the door did not end after the hang-up")
        took = time.monotonic() - hung_up
        print(f"DOSBox finished the batch {took:.2f} s after the hang-up")
        door.check(took < 3, f"the batch ended {took:.1f} s after the hang-up")
        door.check(status_of(node.folder) == 0, f"errorlevel {status_of(node.folder)}")
        screen = dos.screen_of(node.folder)
        door.check(screen.cursor[0] == 23, f"the sysop's cursor at {screen.cursor}, not below the picture")
        attributes = screen.attributes(23)
        door.check(all(a == 0x07 for a in attributes), "the rows below the picture are not light grey on black")


def case_time_left():
    # A caller with one minute left: the marquee ends as by an Escape.
    with calling(files={"DOOR.SYS": door_sys(minutes=1)}) as (node, caller):
        caller.pump(50)
        door.check(b"artwork & coding" not in caller.output, "the closing before the minute was up")
        check_the_end(node, caller, "at the end of the caller's minute", seconds=40)


def case_ascii_caller():
    # NG in DOOR.SYS: no escape byte at all, the picture as lines of text,
    # as the other doors send it.
    with calling(files={"DOOR.SYS": door_sys(graphics="NG")}) as (node, caller):
        caller.pump(9)
        caller.send(ESC)
        door.check(node.ended(30), "the door did not end for the ASCII caller")
        caller.pump(1)
        door.check_ascii_text(caller.output, "the DOS door's ASCII caller")


# A drop file that is no drop file, or one naming a port that is not
# there: one line (DOS shows it on the sysop's screen) and errorlevel 1.
REFUSALS = [
    ("a port that is not there", door_sys(port="COM3:"), b"TWAD: COM3: no such port"),
    ("a port past COM4", door_sys(port="COM12:"), b"TWAD: COM12: no such port"),
    ("two lines", b"COM1:\r\n2400\r\n", b"TWAD: DOOR.SYS: not a drop file: a DOOR.SYS of 2 lines, not at least 21"),
    ("no file", None, b"TWAD: cannot read the drop file DOOR.SYS"),
    ("no file named", b"", b"TWAD: /D takes the drop file: TWAD /D DOOR.SYS"),
]


def case_refusals():
    for what, text, said in REFUSALS:
        files = {} if text is None else {"DOOR.SYS": text}
        command = "TWAD /D" if what == "no file named" else "TWAD /D DOOR.SYS"
        folder = dos.run_dos([command] + dos.status_commands() + ["DUMP"], files=files)
        screen = dos.screen_of(folder)
        shown = [screen.text(row).rstrip() for row in range(1, 26)]
        door.check(said in shown, f"{what}: {said!r} not on the screen: {[s for s in shown if s][-3:]}")
        door.check(status_of(folder) == 1, f"{what}: errorlevel {status_of(folder)}, not 1")
        door.check(not any(line.startswith(b"artwork") for line in shown), f"{what}: the advertisement ran")


def case_fossil():
    # With a FOSSIL driver loaded the door talks through it: the caller sees
    # the title and, after the Escape, the credits; the driver says it sent.
    report = ["FOSSIL REPORT", "if errorlevel 1 echo sent> FOSSIL.TXT"]
    with calling(before=["FOSSIL"], after=report) as (node, caller):
        caller.pump(9)
        check_callers_title(caller.art(), "the title through the FOSSIL")
        caller.send(ESC)
        check_the_end(node, caller, "through the FOSSIL")
        door.check(dos.read(node.folder, "FOSSIL.TXT").strip() == b"sent", "nothing went through the FOSSIL")


def case_cable_without_carrier_detect():
    # DOSBox's null-modem cable never raises carrier detect: the door runs
    # on, ended by the caller's Escape.
    with calling(cable=True) as (node, caller):
        caller.send(b"\r")  # the key the node waits for
        caller.pump(9)
        check_callers_title(caller.art(), "the title over the cable")
        caller.send(ESC)
        check_the_end(node, caller, "over the cable")


def telnet_relay(listener, node):
    """A board's telnet side in a child process: it accepts the caller's
    telnet, asks it for character mode (WILL ECHO, WILL SGA), and carries
    the bytes both ways to the node's modem, taking the telnet commands
    out of what the caller sends."""
    pid = os.fork()
    if pid != 0:
        return pid
    try:
        door.die_with_this_test()
        client, _ = listener.accept()
        client.sendall(b"\xff\xfb\x01\xff\xfb\x03")
        line = node.call()
        command = b""
        while True:
            ready = select.select([client, line], [], [])[0]
            if line in ready:
                data = line.recv(65536)
                if not data:
                    break
                client.sendall(data.replace(b"\xff", b"\xff\xff"))
            if client in ready:
                data = client.recv(65536)
                if not data:
                    break
                kept = b""
                for byte in data:
                    command += bytes([byte])
                    if command[0] != 0xFF:
                        kept += command
                        command = b""
                    elif len(command) >= 2 and command[1] < 0xFB and command[1] != 0xFF:
                        command = b""  # a two-byte command
                    elif len(command) >= 2 and command[1] == 0xFF:
                        kept += b"\xff"
                        command = b""
                    elif len(command) >= 3:
                        command = b""  # WILL, WONT, DO, DONT and their option
                line.sendall(kept)
    finally:
        os._exit(0)


def case_telnet_through_luit():
    # Debian's telnet, behind luit (code page 437 to UTF-8), read by
    # libvterm: the title, the Escape typed into telnet, the credits.
    luit = door.luit_with_code_page_437()
    node = Node()
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    relay = telnet_relay(listener, node)
    client = door.PtyClient([luit, "-encoding", "CP437", "--", "telnet", "-E", "-8", "127.0.0.1",
                             str(listener.getsockname()[1])])
    try:
        client.pump(10)
        text = client.output[client.output.find(b"\x1b["):]
        cells, _ = door.screen_of(title_part(text))
        door.check_title(cells, "the title through telnet and luit")
        client.type(ESC)
        door.check(node.ended(30), "the door did not end after the Escape typed into telnet")
        client.pump(1)
        cells, _ = door.screen_of(client.output[client.output.find(b"\x1b["):])
        shown = [door.row_text(cells, r) for r in range(1, 26)]
        door.check(any(line.startswith("artwork & coding by Quillrat [TideWyrm]") for line in shown),
                   "no credits for the telnet caller: " + repr(shown[:4]))
    finally:
        client.close()
        node.close()
        try:
            os.kill(relay, 9)
            os.waitpid(relay, 0)
        except OSError:
            pass
        listener.close()


CASES = harness.cases_of(globals())

if __name__ == "__main__":
    harness.run_case(CASES, CASE)
