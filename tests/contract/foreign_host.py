"""A virtual HID host written from the wire contract alone, plus the
plumbing to run the program's own executables as child processes."""

import os
import shutil
import socket
import struct
import subprocess
import tempfile
import threading
import time

import hid_wire as wire


class ForeignHost:
    """One connection to a virtual device. Input reports that arrive while a
    request waits are kept in order in `inputs`."""

    def __init__(self, path, hello_timeout=2.0):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.reader = wire.FrameReader(self.sock)
        self.inputs = []
        self.skipped = []
        self.sequence = 0xFFFC  # near the top, so the 16-bit wrap is crossed too
        kind, payload = self.reader.read(hello_timeout)
        if kind != wire.HELLO:
            raise AssertionError("first frame is type %d, not HELLO" % kind)
        self.hello = wire.parse_hello(payload)

    def close(self):
        self.sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send(self, kind, payload):
        self.sock.sendall(wire.frame(kind, payload))

    def _next_sequence(self):
        self.sequence = (self.sequence + 1) & 0xFFFF
        return self.sequence

    def _answer(self, kind, sequence, timeout):
        deadline = time.monotonic() + timeout
        while True:
            got, payload = self.reader.read(max(0.0, deadline - time.monotonic()))
            if got == wire.INPUT:
                self.inputs.append(payload)
            elif got == kind and struct.unpack_from("<H", payload)[0] == sequence:
                return payload
            else:
                self.skipped.append((got, payload))

    def get_feature(self, report_id, wanted, timeout=1.0):
        """Returns (sequence, status, report bytes)."""
        sequence = self._next_sequence()
        self.send(wire.GET_FEATURE, struct.pack("<HBH", sequence, report_id, wanted))
        payload = self._answer(wire.FEATURE, sequence, timeout)
        return sequence, payload[2], payload[3:]

    def set_feature(self, report, timeout=1.0):
        sequence = self._next_sequence()
        self.send(wire.SET_FEATURE, struct.pack("<H", sequence) + bytes(report))
        payload = self._answer(wire.SET_FEATURE_DONE, sequence, timeout)
        return sequence, payload[2], payload

    def output(self, report):
        self.send(wire.OUTPUT, bytes(report))

    def wait_input(self, predicate, timeout):
        """The first input report (id byte included) that satisfies predicate."""
        deadline = time.monotonic() + timeout
        while True:
            for index, report in enumerate(self.inputs):
                if predicate(report):
                    del self.inputs[:index + 1]
                    return report
            self.inputs.clear()
            got, payload = self.reader.read(max(0.0, deadline - time.monotonic()))
            if got == wire.INPUT:
                self.inputs.append(payload)
            else:
                self.skipped.append((got, payload))


def command_report(command, param=0, data=b"", length=None):
    """Output report 9: command, u16 parameter, length (the data's unless
    given, as for a memory read), up to 59 data bytes."""
    length = len(data) if length is None else length
    body = bytes([command]) + struct.pack("<HB", param, length) + bytes(data)
    return bytes([9]) + body.ljust(63, b"\0")


def program_dir():
    folder = os.environ.get("VARKEL_PROGRAM_DIR", "")
    if not folder:
        here = os.path.dirname(os.path.abspath(__file__))
        folder = os.path.join(here, "..", "..", "build", "bin")
    return os.path.abspath(folder)


def program(name):
    return os.path.join(program_dir(), name)


class Sandbox:
    """A private runtime and state folder; every child started here is ended
    when the sandbox closes."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="varkel-contract-")
        self.runtime = os.path.join(self.root, "run")
        os.mkdir(self.runtime, 0o700)
        self.home = os.path.join(self.root, "home")
        os.mkdir(self.home)
        self.children = []
        self.env = dict(os.environ)
        self.env.update({"XDG_RUNTIME_DIR": self.runtime, "HOME": self.home,
                         "XDG_STATE_HOME": os.path.join(self.home, "state"),
                         "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
                         "QT_QPA_PLATFORM": "offscreen"})

    @property
    def device_folder(self):
        return wire.device_folder(self.runtime)

    def start(self, args):
        child = ChildProcess(args, self.env)
        self.children.append(child)
        return child

    def run(self, args, timeout=30):
        """Runs a program to its end; a hang fails the test instead of blocking it."""
        return subprocess.run(args, env=self.env, capture_output=True, text=True,
                              timeout=timeout, stdin=subprocess.DEVNULL)

    def close(self):
        for child in self.children:
            child.end()
        shutil.rmtree(self.root, ignore_errors=True)


class ChildProcess:
    """A program with its standard input open for commands; its output is
    collected on threads so that it can never block on a full pipe."""

    def __init__(self, args, env):
        self.process = subprocess.Popen(args, env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.lock = threading.Lock()
        self.output = bytearray()
        self.threads = [threading.Thread(target=self._drain, args=(s,), daemon=True)
                        for s in (self.process.stdout, self.process.stderr)]
        for thread in self.threads:
            thread.start()

    def _drain(self, stream):
        for chunk in iter(lambda: stream.read1(4096), b""):
            with self.lock:
                self.output += chunk

    def text(self):
        with self.lock:
            return self.output.decode("utf-8", "replace")

    def tell(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(5)
        for thread in self.threads:
            thread.join(5)
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            try:
                stream.close()
            except OSError:
                pass
