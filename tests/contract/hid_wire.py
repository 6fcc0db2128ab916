"""Virtual HID wire format, written independently of the program's own code.

Frames are: u32 little-endian length (1..65536, counting the type byte and
the payload), one type byte, the payload. Everything here is plain bytes so
that both the stand-in host and the stand-in device can share it.
"""

import os
import socket
import struct
import time

HELLO = 0x01
OUTPUT = 0x02
INPUT = 0x03
GET_FEATURE = 0x04
FEATURE = 0x05
SET_FEATURE = 0x06
SET_FEATURE_DONE = 0x07

MAX_FRAME = 65536

KEYBOARD_VID = 0x3F1A
KEYBOARD_PID = 0x0B77
KEYBOARD_USAGE_PAGE = 0xFF19
KEYBOARD_USAGE = 0xFF19


class ConnectionEnded(Exception):
    """The peer closed the connection or broke the framing."""


def frame(kind, payload=b""):
    return struct.pack("<I", len(payload) + 1) + bytes([kind]) + bytes(payload)


def hello_payload(vid, pid, release, descriptor, name):
    name_bytes = name.encode("utf-8")
    return (struct.pack("<HHHH", vid, pid, release, len(descriptor)) + bytes(descriptor)
            + struct.pack("<H", len(name_bytes)) + name_bytes)


def parse_hello(payload):
    vid, pid, release, dlen = struct.unpack_from("<HHHH", payload, 0)
    descriptor = payload[8:8 + dlen]
    if len(descriptor) != dlen:
        raise ValueError("HELLO descriptor is cut short")
    (nlen,) = struct.unpack_from("<H", payload, 8 + dlen)
    name = payload[10 + dlen:10 + dlen + nlen]
    if len(name) != nlen or 10 + dlen + nlen != len(payload):
        raise ValueError("HELLO name length does not match the frame")
    return {"vid": vid, "pid": pid, "release": release,
            "descriptor": bytes(descriptor), "name": name.decode("utf-8")}


class FrameReader:
    """Reads whole frames from a stream socket, with a deadline per call."""

    def __init__(self, sock):
        self.sock = sock
        self.buffer = bytearray()

    def _fill(self, count, deadline):
        while len(self.buffer) < count:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise TimeoutError("no complete frame before the deadline")
            self.sock.settimeout(remaining)
            try:
                chunk = self.sock.recv(65536 + 8)
            except socket.timeout:
                raise TimeoutError("no complete frame before the deadline") from None
            except (ConnectionResetError, BrokenPipeError) as error:
                raise ConnectionEnded(str(error)) from None
            if not chunk:
                raise ConnectionEnded("peer closed the connection")
            self.buffer += chunk

    def read(self, timeout):
        """Returns (type, payload); raises TimeoutError or ConnectionEnded."""
        deadline = time.monotonic() + timeout
        self._fill(4, deadline)
        (length,) = struct.unpack_from("<I", self.buffer, 0)
        if length == 0 or length > MAX_FRAME:
            raise ConnectionEnded("frame length %d is outside 1..65536" % length)
        self._fill(4 + length, deadline)
        kind = self.buffer[4]
        payload = bytes(self.buffer[5:4 + length])
        del self.buffer[:4 + length]
        return kind, payload

    def wait_closed(self, timeout):
        """True when the peer closes within the timeout; frames are discarded."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                self.read(max(0.0, deadline - time.monotonic()))
            except ConnectionEnded:
                return True
            except TimeoutError:
                return False


def wait_until(condition, timeout, step=0.01):
    """Polls condition until it holds or the timeout passes; returns its last value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(step)


def device_folder(runtime_dir):
    if runtime_dir:
        return os.path.join(runtime_dir, "varkel-hid")
    return "/tmp/varkel-hid-%d" % os.getuid()


def socket_files(folder):
    try:
        names = os.listdir(folder)
    except FileNotFoundError:
        return []
    return sorted(os.path.join(folder, n) for n in names if n.endswith(".sock"))


# --- HID report descriptors -------------------------------------------------

def _item(prefix, value, size=None):
    if size is None:
        size = 1 if 0 <= value <= 0xFF else 2 if value <= 0xFFFF else 4
    code = {1: 1, 2: 2, 4: 3}[size]
    return bytes([prefix | code]) + value.to_bytes(size, "little")


def build_descriptor(usage_page, usage, reports):
    """reports: list of (report id, 'input'|'output'|'feature', data bytes)."""
    main_tag = {"input": 0x80, "output": 0x90, "feature": 0xB0}
    out = bytearray()
    out += _item(0x04, usage_page, 2 if usage_page > 0xFF else 1)
    out += _item(0x08, usage, 2 if usage > 0xFF else 1)
    out += _item(0xA0, 0x01)  # application collection
    out += _item(0x14, 0)  # logical minimum 0
    out += _item(0x24, 0xFF, 2)  # logical maximum 255
    out += _item(0x74, 8)  # report size 8
    for report_id, kind, count in reports:
        out += _item(0x84, report_id)
        out += _item(0x08, 0x01)
        out += _item(0x94, count)
        out += _item(main_tag[kind], 0x02)  # data, variable, absolute
    out += bytes([0xC0])
    return bytes(out)


def keyboard_reports(key_rows, key_columns, led_rows, led_columns):
    reports = [(9, "input", 63), (9, "output", 63), (16, "feature", 7), (17, "feature", 256),
               (18, "feature", key_rows * key_columns),
               (19, "feature", led_rows * led_columns * 3),
               (20, "feature", 166), (21, "feature", 1298), (22, "feature", 1)]
    reports += [(rid, "feature", 324) for rid in range(32, 36)]
    return reports


def parse_descriptor(data):
    """Returns the top-level usage page and usage, the application collections
    and, per report type, {report id: data bytes} (id byte not counted)."""
    data = bytes(data)
    globals_ = {"page": 0, "size": 0, "count": 0, "id": 0}
    stack = []
    local_usages = []
    depth = 0
    collections = []
    bits = {"input": {}, "output": {}, "feature": {}}
    pos = 0
    while pos < len(data):
        prefix = data[pos]
        if prefix == 0xFE:  # long item: skip it whole
            if pos + 2 >= len(data):
                raise ValueError("long item cut short")
            pos += 3 + data[pos + 1]
            continue
        size = (0, 1, 2, 4)[prefix & 3]
        if pos + 1 + size > len(data):
            raise ValueError("item at %d cut short" % pos)
        value = int.from_bytes(data[pos + 1:pos + 1 + size], "little")
        kind = (prefix >> 2) & 3
        tag = prefix >> 4
        pos += 1 + size
        if kind == 1:  # global
            if tag == 0:
                globals_["page"] = value
            elif tag == 7:
                globals_["size"] = value
            elif tag == 8:
                globals_["id"] = value
            elif tag == 9:
                globals_["count"] = value
            elif tag == 10:
                stack.append(dict(globals_))
            elif tag == 11:
                globals_ = stack.pop()
        elif kind == 2:  # local
            if tag == 0:
                full = value if size == 4 else (globals_["page"] << 16) | value
                local_usages.append(full)
        elif kind == 0:  # main
            if tag == 10:  # collection
                if depth == 0:
                    usage = local_usages[0] if local_usages else globals_["page"] << 16
                    collections.append({"type": value, "page": usage >> 16,
                                        "usage": usage & 0xFFFF})
                depth += 1
            elif tag == 12:
                depth -= 1
            elif tag in (8, 9, 11):
                name = {8: "input", 9: "output", 11: "feature"}[tag]
                table = bits[name]
                rid = globals_["id"]
                table[rid] = table.get(rid, 0) + globals_["size"] * globals_["count"]
            local_usages = []
    reports = {name: {rid: (b + 7) // 8 for rid, b in table.items()}
               for name, table in bits.items()}
    top = collections[0] if collections else {"page": 0, "usage": 0}
    return {"page": top["page"], "usage": top["usage"], "collections": collections,
            "reports": reports}
