#!/usr/bin/env python3
"""CDLINE under pxrun on a real terminal (a pseudo-terminal read by the pyte terminal
emulator): the terminal's settings are the same after pxrun as before when SIGTERM ends it in
the middle of the menu; Ctrl+C ends the program and leaves config.sys alone; on an 80 x 24
terminal the end text "PROGRAM ABORTED !" is on the screen when the program has ended, and
pxrun says that the terminal is smaller than the DOS screen.
    programs/cdline-terminal.py PXRUN
"""
import fcntl
import os
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

try:
    import pyte
except ImportError:
    if os.environ.get("CI") == "true":
        sys.exit("cdline-terminal: python3-pyte is missing")
    print("cdline-terminal: python3-pyte is missing", file=sys.stderr)
    sys.exit(77)

PXRUN = sys.argv[1]
CONFIG_SYS = b"FILES=30\r\nDEVICE=ROMGATE.SYS /T:X\r\nSet Temp=C:\\Temp\r\n"
TIMEOUT_S = 60


def fail(message):
    sys.exit("cdline-terminal: " + message)


class Terminal:
    """pxrun running CDLINE on a pseudo-terminal of `rows` x `columns`."""

    def __init__(self, machine, rows, columns):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.before = termios.tcgetattr(self.slave)
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        self.process = subprocess.Popen(
            [PXRUN, "--machine", machine, "CDLINE"],
            stdin=self.slave, stdout=self.slave, stderr=self.slave,
            env=env, start_new_session=True)
        self.output = b""

    def pump(self, seconds=0.1):
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            self.output += data
            self.stream.feed(data)

    def shown(self):
        return "\n".join(self.screen.display)

    def wait_for_text(self, text):
        deadline = time.monotonic() + TIMEOUT_S
        while text not in self.shown():
            if time.monotonic() > deadline:
                fail("'%s' never shown; the screen:\n%s" % (text, self.shown()))
            self.pump()

    def wait_for_end(self):
        deadline = time.monotonic() + TIMEOUT_S
        while self.process.poll() is None:
            if time.monotonic() > deadline:
                self.process.kill()
                fail("pxrun did not end; the screen:\n%s" % self.shown())
            self.pump()
        for _ in range(5):
            self.pump(0.05)
        return self.process.returncode

    def type(self, data):
        os.write(self.master, data)

    def settings_kept(self):
        return termios.tcgetattr(self.slave) == self.before


def machine(work, name):
    folder = os.path.join(work, name)
    os.makedirs(os.path.join(folder, "C"))
    with open(os.path.join(folder, "C", "CONFIG.SYS"), "wb") as out:
        out.write(CONFIG_SYS)
    return folder


def config_sys(folder):
    with open(os.path.join(folder, "C", "CONFIG.SYS"), "rb") as f:
        return f.read()


def sigterm_restores_the_terminal(work):
    folder = machine(work, "sigterm")
    t = Terminal(folder, 25, 80)
    t.wait_for_text("Select CD-ROM:")
    if t.settings_kept():
        fail("the terminal was not put in raw mode while CDLINE ran")
    t.process.send_signal(signal.SIGTERM)
    code = t.wait_for_end()
    if code != -signal.SIGTERM:
        fail("SIGTERM: pxrun ended with %s" % code)
    if not t.settings_kept():
        fail("SIGTERM: the terminal's settings differ from before")
    if b"\x1b[?25h" not in t.output.split(b"Select CD-ROM:")[-1]:
        fail("SIGTERM: the cursor was not shown again")
    print("cdline-terminal: SIGTERM in the menu leaves the terminal as it was")


def ctrl_c_ends_the_program(work):
    folder = machine(work, "ctrlc")
    t = Terminal(folder, 25, 80)
    t.wait_for_text("Select CD-ROM:")
    t.type(b"\x03")
    code = t.wait_for_end()
    if code != 0:
        fail("Ctrl+C: pxrun ended with %s" % code)
    if not t.settings_kept():
        fail("Ctrl+C: the terminal's settings differ from before")
    if config_sys(folder) != CONFIG_SYS:
        fail("Ctrl+C: config.sys was changed")
    print("cdline-terminal: Ctrl+C ends CDLINE and config.sys stays")


def small_terminal_shows_the_end_text(work):
    folder = machine(work, "small")
    t = Terminal(folder, 24, 80)
    t.wait_for_text("Select CD-ROM:")
    t.type(b"\x1b")
    code = t.wait_for_end()
    if code != 0:
        fail("80 x 24: pxrun ended with %s" % code)
    if "PROGRAM ABORTED !" not in t.shown():
        fail("80 x 24: the end text is not on the screen:\n%s" % t.shown())
    if "80 x 24" not in t.shown():
        fail("80 x 24: pxrun did not say that the terminal is small:\n%s" % t.shown())
    if "running headless" in t.shown():
        fail("80 x 24: the headless note was printed for a DOS program on a terminal")
    print("cdline-terminal: at 80 x 24 the end text stays on the screen")


def main():
    with tempfile.TemporaryDirectory() as work:
        sigterm_restores_the_terminal(work)
        ctrl_c_ends_the_program(work)
        small_terminal_shows_the_end_text(work)


main()
