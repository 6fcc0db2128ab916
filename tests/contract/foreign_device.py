"""A virtual HID device written from the wire contract alone: a stand-in
keyboard that answers just enough of the keyboard protocol for the program's
host side to list it, match it and read its memory image.

It runs on a thread of the test process so that tests can look at every frame
the host sent. Subclasses change single answers to play a misbehaving device.
"""

import os
import socket
import struct
import threading
import time

import hid_wire as wire
from keyboard_memory import KeyboardMemory

LED_ROWS, LED_COLUMNS = 6, 18
KEY_ROWS, KEY_COLUMNS = 6, 21
KEY_COUNT = 110


def key_to_led_table():
    """Keys 0..107 get LEDs row by row; the last two keys have none."""
    table = bytearray(256)
    for key in range(min(KEY_COUNT, LED_ROWS * LED_COLUMNS)):
        row, column = divmod(key, LED_COLUMNS)
        table[key] = column * 8 + row + 1
    return bytes(table)


class ForeignDevice:
    def __init__(self, folder, name="foreign", vid=wire.KEYBOARD_VID, pid=wire.KEYBOARD_PID,
                 release=0x0110, usage_page=wire.KEYBOARD_USAGE_PAGE,
                 usage=wire.KEYBOARD_USAGE, product="Foreign keyboard", reports=None):
        self.folder = folder
        self.path = os.path.join(folder, name + ".sock")
        self.vid, self.pid, self.release, self.product = vid, pid, release, product
        self.reports = reports or wire.keyboard_reports(KEY_ROWS, KEY_COLUMNS, LED_ROWS, LED_COLUMNS)
        self.descriptor = wire.build_descriptor(usage_page, usage, self.reports)
        self.feature_sizes = {rid: size for rid, kind, size in self.reports if kind == "feature"}
        self.memory = KeyboardMemory()
        self.lock = threading.Condition()
        self.received = []  # (connection number, type, payload)
        self.connections = 0
        self.ended = 0  # connections that have ended
        self.ended_by_host = 0
        self._stop = threading.Event()
        self._listener = None
        self._current = None
        self._thread = None
        # A pause after each send keeps pieces of a frame from being joined
        # again on the way, so the host really sees them one by one.
        self.pause_between_sends = 0

    # --- lifecycle ---------------------------------------------------------

    def start(self):
        os.makedirs(self.folder, mode=0o700, exist_ok=True)
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(self.path)
        listener.listen(4)
        listener.settimeout(0.05)
        self._listener = listener
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        """Goes away as a device does: the socket file first, then the sessions."""
        self._stop.set()
        try:
            os.unlink(self.path)
        except FileNotFoundError:
            pass
        with self.lock:
            current = self._current
        if current is not None:
            try:
                current.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
        if self._thread is not None:
            self._thread.join(5)
        if self._listener is not None:
            self._listener.close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def wait_for(self, predicate, timeout):
        """Waits until predicate(self) holds; the lock is held while it runs."""
        with self.lock:
            return self.lock.wait_for(lambda: predicate(self), timeout)

    def frames(self, kind=None):
        with self.lock:
            return [(c, k, p) for c, k, p in self.received if kind is None or k == kind]

    # --- serving -----------------------------------------------------------

    def _serve(self):
        while not self._stop.is_set():
            try:
                conn, _ = self._listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            with self.lock:
                self.connections += 1
                number = self.connections
                self._current = conn
            by_host = self._session(conn, number)
            conn.close()
            with self.lock:
                self._current = None
                self.ended += 1
                if by_host:
                    self.ended_by_host += 1
                self.lock.notify_all()

    def _session(self, conn, number):
        """Serves one connection; returns True when the host ended it."""
        reader = wire.FrameReader(conn)
        try:
            self.on_connect(conn)
            while not self._stop.is_set():
                try:
                    kind, payload = reader.read(0.05)
                except TimeoutError:
                    continue
                with self.lock:
                    self.received.append((number, kind, payload))
                    self.lock.notify_all()
                for data in self.answer(kind, payload):
                    conn.sendall(data)
                    if self.pause_between_sends:
                        time.sleep(self.pause_between_sends)
        except (wire.ConnectionEnded, BrokenPipeError, ConnectionResetError):
            return not self._stop.is_set()
        return False

    # --- behaviour (subclasses override single steps) ------------------------

    def on_connect(self, conn):
        conn.sendall(wire.frame(wire.HELLO, wire.hello_payload(
            self.vid, self.pid, self.release, self.descriptor, self.product)))

    def answer(self, kind, payload):
        """Frames to send in reply to one frame from the host."""
        if kind == wire.OUTPUT and payload:
            return self.on_output(payload[0], payload[1:])
        if kind == wire.GET_FEATURE and len(payload) == 5:
            sequence, report_id, wanted = struct.unpack("<HBH", payload)
            return self.on_get_feature(sequence, report_id, wanted)
        if kind == wire.SET_FEATURE and len(payload) >= 3:
            (sequence,) = struct.unpack_from("<H", payload)
            report = payload[2:]
            ok = report[0] in self.feature_sizes and len(report) - 1 <= self.feature_sizes[report[0]]
            return [wire.frame(wire.SET_FEATURE_DONE, struct.pack("<HB", sequence, 0 if ok else 1))]
        return []

    def feature_report(self, report_id):
        """The data bytes of a feature report, or None for an id we lack."""
        if report_id == 16:
            return bytes([0, 0, LED_ROWS, LED_COLUMNS, KEY_ROWS, KEY_COLUMNS, 0])
        if report_id == 17:
            return key_to_led_table()
        if report_id == 18:
            return bytes(range(KEY_ROWS * KEY_COLUMNS))
        if report_id == 19:
            return bytes(LED_ROWS * LED_COLUMNS * 3)
        if report_id == 20:
            return self.memory.settings
        if report_id == 21:
            return self.memory.colours
        if report_id == 22:
            return b"\x01"
        if report_id in self.feature_sizes:
            return bytes(self.feature_sizes[report_id])
        return None

    def feature_answer(self, sequence, report_id, wanted):
        data = self.feature_report(report_id)
        if data is None or wanted < 1:
            return wire.frame(wire.FEATURE, struct.pack("<HB", sequence, 1))
        report = bytes([report_id]) + data[:wanted - 1]
        return wire.frame(wire.FEATURE, struct.pack("<HB", sequence, 0) + report)

    def on_get_feature(self, sequence, report_id, wanted):
        return [self.feature_answer(sequence, report_id, wanted)]

    @staticmethod
    def input_report(data):
        return wire.frame(wire.INPUT, bytes([9]) + bytes(data).ljust(63, b"\0")[:63])

    def on_output(self, report_id, data):
        if report_id != 9 or len(data) != 63:
            return []
        command = data[0]
        (address,) = struct.unpack_from("<H", data, 1)
        count = min(data[3], 59)
        if command == 0x01:
            return [self.input_report(bytes([0x01]) + self.memory.settings[:32])]
        if command == 0x03:
            chunk = self.memory.read(address, count)
            return [self.input_report(bytes([0x03]) + struct.pack("<HB", address, count) + chunk)]
        if command in (0x04, 0x05):
            self.memory.write(address, data[4:4 + count])
        return [self.input_report(bytes([command]))]
