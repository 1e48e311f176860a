#!/usr/bin/env python3
"""Plays a slow, hostile or unlucky terminal for the real program on a
pseudo-terminal whose far side this script holds: it answers the program's
queries late, split or with sizes no terminal has, types keys while the
program asks, leaves the terminal non-blocking and reads it slowly or not at
all, and checks what the program wrote and how it ended.

    CREDIT_LINE_1=... play_terminal.py EXE [CASE...]   # every case when none is named

Prints one line per check; exits with the number of checks that failed.
"""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

EXE = sys.argv[1]
CREDIT = os.environ.get("CREDIT_LINE_1", "").encode()
# A time of day whose first wallpaper stands for ten seconds.
QUIET_TIME = "43201"
ENTER = b"\x1b[?1049h"
LEAVE = b"\x1b[?1049l"
DEVICE_ATTRIBUTES_QUERY = b"\x1b[c"
KITTY_OK = b"\x1b_Gi=6401;OK\x1b\\"
PLAIN_ATTRIBUTES = b"\x1b[?62;22c"

failures = 0


def check(ok, what, detail=""):
    global failures
    if ok:
        print(f"ok: {what}")
    else:
        failures += 1
        print(f"FAIL: {what}" + (f": {detail}" if detail else ""))


class Terminal:
    """The program on a pseudo-terminal of `columns` x `rows` cells (and pixels, if
    given). `answers[n]` is what the terminal sends after the program's n-th device
    attributes query: (seconds after the query, bytes) in order. `typed_ahead` is
    typed before the program starts, as a user may type while it loads."""

    def __init__(self, args, answers=(), columns=100, rows=30, width_px=0, height_px=0,
                 term="xterm-256color", nonblocking=False, typed_ahead=b"", environment=None):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ,
                    struct.pack("HHHH", rows, columns, width_px, height_px))
        if typed_ahead:
            os.write(self.master, typed_ahead)
        if nonblocking:
            # On the open file itself, which the program shares, as a parent may leave it.
            flags = fcntl.fcntl(slave, fcntl.F_GETFL)
            fcntl.fcntl(slave, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        env = {"PATH": os.environ["PATH"], "HOME": os.environ.get("HOME", "/"),
               "LANG": "C.UTF-8", "TERM": term}
        env.update(environment or {})
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            [EXE] + args, stdin=slave, stdout=slave, stderr=self.errors, env=env,
            start_new_session=True, preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.output = bytearray()
        self.answers = list(answers)
        self.queries = 0
        self.scheduled = []  # (when, bytes) to send
        self.reading = True
        self.read_limit = None  # bytes per read, with a pause after each
        self.read_pause = 0.0
        self.next_read = 0.0

    def send(self, data, after=0.0):
        self.scheduled.append((time.monotonic() + after, data))
        self.scheduled.sort(key=lambda item: item[0])

    def slow(self, bytes_per_read, pause):
        self.read_limit, self.read_pause = bytes_per_read, pause

    def _read(self):
        try:
            data = os.read(self.master, self.read_limit or 65536)
        except OSError:  # the program has closed its side
            return False
        if not data:
            return False
        start = max(0, len(self.output) - len(DEVICE_ATTRIBUTES_QUERY))
        self.output += data
        for _ in range(self.output[start:].count(DEVICE_ATTRIBUTES_QUERY)):
            if self.queries < len(self.answers):
                for delay, answer in self.answers[self.queries]:
                    self.send(answer, delay)
            self.queries += 1
        if self.read_limit:
            self.next_read = time.monotonic() + self.read_pause
        return True

    def _send_due(self):
        now = time.monotonic()
        while self.scheduled and self.scheduled[0][0] <= now:
            _, data = self.scheduled.pop(0)
            try:
                os.write(self.master, data)
            except OSError:  # the program has gone
                pass

    def run(self, seconds, until=lambda terminal: False):
        """Plays the terminal for at most `seconds`, or until the program has ended (and
        all it wrote is read) or `until(self)` holds. True unless the time ran out."""
        deadline = time.monotonic() + seconds
        while True:
            self._send_due()
            if until(self):
                return True
            now = time.monotonic()
            if now >= deadline:
                return False
            ended = self.process.poll() is not None
            pause = min(0.05, deadline - now)
            if self.scheduled:
                pause = max(0.0, min(pause, self.scheduled[0][0] - now))
            if not self.reading or now < self.next_read:
                if ended and not self.reading:
                    return True
                if self.reading:
                    pause = min(pause, self.next_read - now)
                time.sleep(max(pause, 0.001))
                continue
            ready, _, _ = select.select([self.master], [], [], pause)
            if ready and self._read():
                continue
            if ended:
                return True

    def exit_code(self, seconds):
        """The program's exit code once it ends (negative: the signal), playing the
        terminal meanwhile; None if it has not ended in `seconds`."""
        self.run(seconds)
        return self.process.poll()

    def stderr(self):
        self.errors.seek(0)
        return self.errors.read().decode(errors="replace")

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)

    def after_leaving(self):
        """What the program wrote after its last leave sequence; None without one after
        the last time it took the terminal over."""
        enter, leave = self.output.rfind(ENTER), self.output.rfind(LEAVE)
        return None if leave < 0 or leave < enter else bytes(self.output[leave + len(LEAVE):])


def pictures_whole(output, start):
    """Every picture sequence (sixel or kitty chunk) that `output` starts is ended by
    a string terminator before the next one starts."""
    sequences = [match.start() for match in re.finditer(rb"\x1b[P_]", output)]
    for begin, end in zip(sequences, sequences[1:] + [len(output)]):
        if output.find(b"\x1b\\", begin, end) < 0:
            return False
    return output.find(start) >= 0


def ended_well(terminal, name, code, expected_code, credits=True):
    check(code == expected_code, f"{name}: exit code {expected_code}",
          f"{code}; {terminal.stderr().strip()[:200]}")
    after = terminal.after_leaving()
    check(after is not None, f"{name}: the terminal is given back")
    if credits:
        check(after is not None and CREDIT in after, f"{name}: the credits after it",
              repr((after or b"")[:120]))


def case_nonblocking_slow_terminal():
    """A terminal left non-blocking and slow to read gets every picture whole, the
    leave sequence and the credits, after a key and after SIGTERM."""
    for ending in ("key", "SIGTERM"):
        name = f"non-blocking, slow terminal, {ending}"
        terminal = Terminal(["--terminal", "--graphics", "sixel", "--time", QUIET_TIME],
                            answers=[[(0, PLAIN_ATTRIBUTES)]], nonblocking=True)
        terminal.slow(4096, 0.05)  # 80 KB a second: the terminal stays behind the frames
        terminal.run(10, lambda t: t.output.count(b"\x1bP") >= 2)
        # Far behind when the end comes: it reads nothing for half a second.
        terminal.reading = False
        terminal.run(0.3)
        if ending == "key":
            terminal.send(b"x")
        else:
            terminal.process.send_signal(signal.SIGTERM)
        terminal.run(0.5)
        terminal.reading = True
        code = terminal.exit_code(20)
        ended_well(terminal, name, code, 0 if ending == "key" else -signal.SIGTERM,
                   credits=ending == "key")
        check(pictures_whole(terminal.output, b"\x1bP"), f"{name}: every picture is whole")
        terminal.kill()


def case_terminal_that_stops_reading():
    """A non-blocking terminal that never reads again holds the program for a bounded
    time only, after a key and after SIGTERM."""
    for ending in ("key", "SIGTERM"):
        name = f"a terminal that stops reading, {ending}"
        terminal = Terminal(["--terminal", "--graphics", "sixel", "--time", QUIET_TIME],
                            answers=[[(0, PLAIN_ATTRIBUTES)]], nonblocking=True)
        terminal.run(10, lambda t: t.output.count(b"\x1bP") >= 2)
        terminal.reading = False
        terminal.run(1)
        started = time.monotonic()
        if ending == "key":
            terminal.send(b"x")
        else:
            terminal.process.send_signal(signal.SIGTERM)
        code = terminal.exit_code(15)
        took = time.monotonic() - started
        check(code is not None and took < 12, f"{name}: the program ends all the same",
              f"exit code {code} after {took:.1f} s")
        terminal.kill()


def case_y4m_into_a_nonblocking_pipe():
    """--y4m - into a non-blocking pipe read slowly: the same stream as into a file."""
    with tempfile.TemporaryDirectory() as folder:
        reference = os.path.join(folder, "reference.y4m")
        arguments = ["--headless", "--time", QUIET_TIME, "--draw-time", "1", "--fps", "5"]
        subprocess.run([EXE] + arguments + ["--y4m", reference], check=True)
        read_end, write_end = os.pipe()
        fcntl.fcntl(write_end, fcntl.F_SETFL, fcntl.fcntl(write_end, fcntl.F_GETFL) | os.O_NONBLOCK)
        errors = tempfile.TemporaryFile()
        process = subprocess.Popen([EXE] + arguments + ["--y4m", "-"], stdout=write_end,
                                   stderr=errors)
        os.close(write_end)
        stream = bytearray()
        while True:
            data = os.read(read_end, 16384)
            if not data:
                break
            stream += data
            time.sleep(0.002)
        os.close(read_end)
        code = process.wait()
        errors.seek(0)
        check(code == 0, "--y4m - into a non-blocking pipe: exit code 0",
              f"{code}: {errors.read().decode(errors='replace').strip()}")
        with open(reference, "rb") as file:
            check(bytes(stream) == file.read(), "--y4m - into a non-blocking pipe: the whole video",
                  f"{len(stream)} bytes")


def peak_resident_mib(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):  # the most it has held
                    return int(line.split()[1]) // 1024
    except OSError:
        pass
    return 0


def case_hostile_cell_sizes():
    """Cell sizes no terminal has are not believed, and the picture's scale is bounded:
    the program stays small and answers a key at once."""
    cases = [
        ("a cell of 1,000,000 pixels in sixel", {"columns": 100, "rows": 30},
         b"\x1b[6;1000000;1000000t\x1b[?62;4;22c"),
        ("a 65535 x 65535 terminal", {"columns": 65535, "rows": 65535},
         KITTY_OK + b"\x1b[6;20;10t" + PLAIN_ATTRIBUTES),
    ]
    for name, size, answer in cases:
        terminal = Terminal(["--terminal", "--time", QUIET_TIME], answers=[[(0, answer)]], **size)
        terminal.run(3)
        largest = peak_resident_mib(terminal.process.pid)
        terminal.send(b"x")
        started = time.monotonic()
        code = terminal.exit_code(10)
        took = time.monotonic() - started
        check(code == 0 and took < 3, f"{name}: a key ends the program at once",
              f"exit code {code} after {took:.1f} s; {terminal.stderr().strip()[:200]}")
        check(0 < largest < 400, f"{name}: the program stays small", f"{largest} MiB")
        # One picture at the largest scale, 16, is a few megabytes at most.
        frames = [len(frame) for frame in terminal.output.split(b"\x1b_Ga=T")[1:]]
        check(max(frames, default=0) < 16 << 20, f"{name}: each picture is bounded",
              f"{max(frames, default=0)} bytes")
        terminal.kill()


def case_keys_while_asked():
    """A key typed while the terminal is asked (late to answer, or never) is a key."""
    for name, answers in (("an answer that comes late", [[(0.35, PLAIN_ATTRIBUTES)]]),
                          ("no answer", [])):
        terminal = Terminal(["--terminal", "--time", QUIET_TIME], answers=answers,
                            typed_ahead=b"q")
        code = terminal.exit_code(5)
        ended_well(terminal, f"q typed while asked, {name}", code, 0)
        terminal.kill()


def case_late_answer_split_after_its_escape():
    """An answer that comes late, split after its ESC, never reaches the keyboard; a
    lone ESC still is the Escape key."""
    terminal = Terminal(["--terminal", "--time", QUIET_TIME],
                        answers=[[(0.4, b"\x1b"), (0.45, b"[?62;4c")]])
    terminal.run(1.5)
    check(terminal.process.poll() is None, "a late answer split after its ESC: no key",
          f"exit code {terminal.process.poll()}")
    terminal.send(b"x")
    ended_well(terminal, "a late answer split after its ESC", terminal.exit_code(5), 0)
    terminal.kill()
    terminal = Terminal(["--terminal", "--time", QUIET_TIME])  # never answers
    terminal.run(0.8)
    terminal.send(b"\x1b")
    started = time.monotonic()
    code = terminal.exit_code(5)
    ended_well(terminal, "Escape while the answers are awaited", code, 0)
    check(time.monotonic() - started < 1.5, "Escape ends the program within the escape delay")
    terminal.kill()


def case_terminals_without_colours():
    """TERM=vt100 and vt220 name no colours: the 16 basic ones. xterm keeps 256."""
    for term, basic in (("vt100", True), ("vt220", True), ("xterm", False)):
        terminal = Terminal(["--terminal", "--time", QUIET_TIME, "--graphics", "blocks"],
                            term=term)
        terminal.run(1.5)
        terminal.send(b"x")
        terminal.exit_code(5)
        colours = re.findall(rb"\x1b\[([34]8;5;\d+|[349]\d|10\d)m", terminal.output)
        indexed = [colour for colour in colours if b";5;" in colour]
        check(colours and (indexed == []) == basic and (indexed == colours) != basic,
              f"TERM={term}: {'the 16 basic colours' if basic else '256 colours'}",
              repr(colours[:6]))
        terminal.kill()


def case_kitty_image_ids():
    """Two programs in one kitty draw their pictures under ids of their own."""
    terminals = [Terminal(["--terminal", "--graphics", "kitty", "--time", QUIET_TIME])
                 for _ in range(2)]
    ids = []
    for terminal in terminals:
        terminal.run(3, lambda t: b"\x1b_Ga=T" in t.output)
        found = re.search(rb"\x1b_Ga=T[^;]*,i=(\d+)", terminal.output)
        ids.append(int(found.group(1)) if found else None)
        terminal.send(b"x")
        terminal.exit_code(5)
        deleted = re.search(rb"\x1b_Ga=d,d=I,q=2,i=(\d+)", terminal.output)
        check(found is not None and deleted is not None and
              int(deleted.group(1)) == ids[-1] == terminal.process.pid,
              "a kitty picture's id is its program's process id, deleted at the end",
              f"{ids[-1]}, pid {terminal.process.pid}")
    for terminal in terminals:
        terminal.kill()
    check(ids[0] != ids[1], "two programs in one kitty use two image ids", repr(ids))


CASES = {name[len("case_"):]: function for name, function in globals().items()
         if name.startswith("case_")}

for case in sys.argv[2:] or CASES:
    CASES[case]()
sys.exit(failures)
