"""varkelctl (the program's host side) against virtual devices written to the
wire contract alone."""

import os
import re
import socket
import stat
import struct
import subprocess
import unittest

import hid_wire as wire
from foreign_device import ForeignDevice
from foreign_host import Sandbox, program
from keyboard_memory import (COLOURS_ADDRESS, SETTINGS_ADDRESS, checksum16, factory_settings,
                             factory_slots, sealed)

RUN_TIMEOUT = 20  # far above any answer the contract allows; only a hang reaches it
# Commands wait this long for their answer, so a host that misses a removal
# would run into RUN_TIMEOUT instead of failing fast.
LONG_COMMAND_WAIT = ["--timeout", "60000"]


class ForeignDeviceCase(unittest.TestCase):
    def setUp(self):
        if not os.access(program("varkelctl"), os.X_OK):
            self.skipTest("varkelctl is not built")
        self.sandbox = Sandbox()
        self.addCleanup(self.sandbox.close)
        self.folder = self.sandbox.device_folder

    def plug(self, device):
        device.start()
        self.addCleanup(device.stop)
        return device

    def varkelctl(self, *args):
        return self.sandbox.run([program("varkelctl"), "device", *args], timeout=RUN_TIMEOUT)

    def list_lines(self):
        result = self.varkelctl("list")
        lines = {}
        for line in result.stdout.splitlines():
            found = re.search(r"(\S+\.sock)", line)
            if found:
                lines[os.path.basename(found.group(1))] = line
        return result, lines


def customised_memory(device):
    """Gives the device an image unlike the factory one, so a read that falls
    back on anything else shows."""
    settings = bytearray(device.memory.settings[:164])
    settings[2] = 2  # brightness
    settings[4] = 1  # active lighting slot
    device.memory.write(SETTINGS_ADDRESS, sealed(settings))
    colours = bytes((i * 7) & 0xFF for i in range(1296))
    device.memory.write(COLOURS_ADDRESS, sealed(colours))


class MatchTest(ForeignDeviceCase):
    def test_list_shows_every_device_and_only_the_matching_one_as_keyboard(self):
        keyboard = wire.keyboard_reports(6, 21, 6, 18)
        long_output = [r if r[:2] != (9, "output") else (9, "output", 64) for r in keyboard]
        other_output_id = [r if r[:2] != (9, "output") else (10, "output", 63) for r in keyboard]
        cases = {  # name: (device options, is the keyboard)
            "good": ({}, True),
            "old": ({"release": 0x10F}, False),
            "page": ({"usage_page": 0xFF00}, False),
            "ids": ({"pid": 0x0B78}, False),
            "long": ({"reports": long_output}, False),
            "outid": ({"reports": other_output_id}, False),
        }
        for name, (options, _) in cases.items():
            self.plug(ForeignDevice(self.folder, name=name, **options))
        with open(os.path.join(self.folder, "notes.txt"), "w") as other:
            other.write("not a device")
        with open(os.path.join(self.folder, "plain.sock"), "w") as fake:
            fake.write("a file, not a socket")
        stale = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        stale.bind(os.path.join(self.folder, "stale.sock"))  # never listens
        self.addCleanup(stale.close)

        result, lines = self.list_lines()
        self.assertEqual(result.returncode, 0, result.stderr)
        for name, (_, is_keyboard) in cases.items():
            with self.subTest(device=name):
                self.assertIn(name + ".sock", lines, result.stdout)
                self.assertEqual("KEYBOARD" in lines[name + ".sock"], is_keyboard, lines[name + ".sock"])
        self.assertNotIn("notes.txt", result.stdout)

        good = lines["good.sock"]
        for part in ("3F1A:0B77", "1.10", "FF19:FF19", "input 64 [9]", "output 64 [9]",
                     "Foreign keyboard"):
            self.assertIn(part, good)
        self.assertRegex(lines["page.sock"], r"FF00:FF19")
        self.assertRegex(lines["long.sock"], r"output 65 ")

    def test_host_lets_go_of_devices_it_does_not_want(self):
        # The keyboard answers its first command only once the mouse is free
        # again (or after 3 s), and notes whether it was.
        mouse = self.plug(ForeignDevice(self.folder, name="a-mouse", usage_page=1, usage=2))

        class PatientKeyboard(ForeignDevice):
            mouse_was_free = None

            def on_output(self, report_id, data):
                if self.mouse_was_free is None:
                    self.mouse_was_free = mouse.wait_for(
                        lambda m: m.connections >= 1 and m.ended == m.connections, 3)
                return super().on_output(report_id, data)

        keyboard = self.plug(PatientKeyboard(self.folder, name="keyboard"))
        result = self.varkelctl("read")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertTrue(keyboard.mouse_was_free,
                        "the mouse stayed connected while the keyboard was in use")
        self.assertEqual(mouse.frames(), [], "the host talked to a device it does not want")


class FallbackFolder(ForeignDeviceCase):
    """Without XDG_RUNTIME_DIR both sides meet in /tmp/varkel-hid-<uid>/. That
    folder is shared with anything else running as this user, so the devices
    here have unique names and do not pass as the keyboard."""

    def setUp(self):
        super().setUp()
        self.shared_folder = wire.device_folder("")
        self.name = "contract-%d" % os.getpid()

    def test_host_finds_devices_in_the_fallback_folder(self):
        self.plug(ForeignDevice(self.shared_folder, name=self.name, usage_page=0xFF00))
        for runtime in (None, ""):
            with self.subTest(XDG_RUNTIME_DIR=runtime):
                env = dict(self.sandbox.env)
                env.pop("XDG_RUNTIME_DIR")
                if runtime is not None:
                    env["XDG_RUNTIME_DIR"] = runtime
                result = subprocess.run([program("varkelctl"), "device", "list"], env=env,
                                        capture_output=True, text=True, timeout=RUN_TIMEOUT)
                self.assertIn(self.name + ".sock", result.stdout, result.stderr)

    def test_simulator_serves_from_the_fallback_folder(self):
        if not os.access(program("varkel-sim"), os.X_OK):
            self.skipTest("varkel-sim is not built")
        self.sandbox.env["XDG_RUNTIME_DIR"] = ""
        sim = self.sandbox.start([program("varkel-sim"), "--memory-only", "--vid", "1234",
                                  "--name", self.name])
        path = os.path.join(self.shared_folder, self.name + ".sock")
        self.assertTrue(wire.wait_until(lambda: os.path.exists(path), 10), sim.text())
        self.assertEqual(stat.S_IMODE(os.stat(self.shared_folder).st_mode), 0o700)
        sim.tell("quit")
        sim.process.wait(10)
        self.assertFalse(os.path.exists(path))


class ReadingTheKeyboard(ForeignDeviceCase):
    def read_image(self, device, *extra):
        image_file = os.path.join(self.sandbox.root, "image.bin")
        result = self.varkelctl(*extra, "read", "-o", image_file)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(image_file, "rb") as stored:
            self.assertEqual(stored.read(), device.memory.image())
        return result

    def test_read_returns_the_devices_memory_image(self):
        device = ForeignDevice(self.folder)
        customised_memory(device)
        self.plug(device)
        result = self.read_image(device)
        self.assertIn("valid", result.stdout)

    def test_input_reports_between_request_and_answer_do_not_disturb_it(self):
        class ChattyKeyboard(ForeignDevice):
            def answer(self, kind, payload):
                noise = [self.input_report(b"\x55" + bytes(62)),
                         wire.frame(wire.INPUT, bytes([1, 2, 3, 4])),
                         wire.frame(0x60, b"a frame type from a later contract")]
                replies = super().answer(kind, payload)
                return noise + replies if replies else replies

        device = ChattyKeyboard(self.folder)
        customised_memory(device)
        self.plug(device)
        self.read_image(device)

    def test_refused_feature_reports_are_failures_not_empty_answers(self):
        # The image areas then come through memory-read commands instead.
        class Refusing(ForeignDevice):
            def feature_report(self, report_id):
                return None if report_id in (20, 21) else super().feature_report(report_id)

        device = Refusing(self.folder)
        customised_memory(device)
        self.plug(device)
        self.read_image(device)

    def test_frames_cut_into_pieces_or_run_together_are_read_whole(self):
        class Fragmenting(ForeignDevice):
            def answer(self, kind, payload):
                replies = super().answer(kind, payload)
                if not replies:
                    return []
                noise = self.input_report(b"\x56")
                replies = noise + b"".join(replies)
                n = len(noise)
                cuts = sorted({0, 2, 7, n + 2, n + 5, (n + len(replies)) // 2, len(replies)})
                return [replies[a:b] for a, b in zip(cuts, cuts[1:]) if b > a]

        # Each reply follows an input report; both go out in pieces cut inside
        # the length field, after the type byte and in the middle.
        device = Fragmenting(self.folder)
        device.pause_between_sends = 0.0005
        customised_memory(device)
        self.plug(device)
        self.read_image(device)

    def test_late_feature_answer_is_dropped(self):
        class LateKeyboard(ForeignDevice):
            """Holds back the answer to the first feature request until the host
            asks for another; then sends the stale one first, dressed up as an
            answer to the new request but with other colours."""
            held = None

            def on_get_feature(self, sequence, report_id, wanted):
                if self.held is None:
                    self.held = sequence
                    return []
                if self.held is not False:
                    stale_colours = sealed(bytes([0xEE]) * 1296)
                    report = bytes([report_id]) + (stale_colours if report_id == 21 else
                                                   self.feature_report(report_id))[:wanted - 1]
                    stale = wire.frame(wire.FEATURE, struct.pack("<HB", self.held, 0) + report)
                    self.held = False
                    return [stale, self.feature_answer(sequence, report_id, wanted)]
                return super().on_get_feature(sequence, report_id, wanted)

        device = LateKeyboard(self.folder)
        customised_memory(device)
        self.plug(device)
        self.read_image(device)
        sequences = [struct.unpack_from("<H", p)[0] for _, _, p in device.frames(wire.GET_FEATURE)]
        self.assertGreaterEqual(len(sequences), 2, "the host asked for one feature report only")
        self.assertEqual(len(set(sequences)), len(sequences), "feature requests reuse a sequence")


class WritingTheKeyboard(ForeignDeviceCase):
    def test_apply_writes_every_area_of_the_profile(self):
        settings = bytearray(factory_settings()[:164])
        settings[2], settings[5] = 3, 6  # brightness, slot 0's effect
        colours = bytes((i * 5 + 1) & 0xFF for i in range(1296))
        blocks = bytearray(factory_slots())
        blocks[4:6] = struct.pack("<H", 0x10E2)  # P1 sends another consumer key
        record = bytearray(13204)
        record[0:16] = "Contract".encode("utf-16-le")
        for k in range(4):  # the key assignments are the source the blocks come from
            record[1084 + 295 * k + 41:1084 + 295 * (k + 1)] = blocks[256 * k:256 * k + 254]
        record[11624:11790] = sealed(settings)
        record[11790:13088] = sealed(colours)
        record[13102:13110] = struct.pack("<ii", 1, 31)
        record[13202:13204] = struct.pack("<H", checksum16(record[:13202]))
        profile = os.path.join(self.sandbox.root, "contract.pro")
        with open(profile, "wb") as out:
            out.write(record)

        device = self.plug(ForeignDevice(self.folder))
        result = self.varkelctl("apply", profile)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        expected_slots = b"".join(sealed(blocks[256 * k:256 * k + 254]) for k in range(4))
        self.assertEqual(device.memory.image(), sealed(settings) + sealed(colours) + expected_slots)
        commands = [payload[1] for _, _, payload in device.frames(wire.OUTPUT)]
        self.assertIn(0x02, commands)
        writes = commands[commands.index(0x02) + 1:]
        self.assertEqual(writes[-1], 0x07, commands)
        self.assertEqual((writes.count(0x05), writes.count(0x04)), (3 + 22, 20))


class MisbehavingDevices(ForeignDeviceCase):
    def test_device_without_hello_does_not_hang_the_list(self):
        class Silent(ForeignDevice):
            def on_connect(self, conn):
                pass

        self.plug(Silent(self.folder, name="silent"))
        self.plug(ForeignDevice(self.folder, name="good"))
        result, lines = self.list_lines()
        self.assertIn("KEYBOARD", lines.get("good.sock", ""), result.stdout + result.stderr)
        self.assertNotIn("KEYBOARD", lines.get("silent.sock", ""))

    def test_malformed_hello_is_refused_safely(self):
        good = wire.build_descriptor(wire.KEYBOARD_USAGE_PAGE, wire.KEYBOARD_USAGE,
                                     wire.keyboard_reports(6, 21, 6, 18))
        ids = struct.pack("<HHH", wire.KEYBOARD_VID, wire.KEYBOARD_PID, 0x110)
        # name: (HELLO payload, whether it must be refused). A payload whose
        # lengths do not add up is no HELLO; a descriptor that ends inside an
        # item or a name that is not UTF-8 may be read leniently, but safely.
        hellos = {
            "empty": (b"", True),
            "short": (ids[:5], True),
            "overlong-descriptor": (ids + struct.pack("<H", 5000) + good + b"\0\0", True),
            "overlong-name": (ids + struct.pack("<H", len(good)) + good
                              + struct.pack("<H", 900) + b"x", True),
            "cut-item": (ids + struct.pack("<H", len(good) + 2) + good + b"\x27\x01"
                         + b"\0\0", False),
            "not-utf8": (ids + struct.pack("<H", len(good)) + good
                         + struct.pack("<H", 2) + b"\xff\xfe", False),
        }

        class Garbled(ForeignDevice):
            def on_connect(self, conn):
                conn.sendall(wire.frame(wire.HELLO, self.hello))

        for name, (hello, _) in hellos.items():
            device = Garbled(self.folder, name=name)
            device.hello = hello
            self.plug(device)
        self.plug(ForeignDevice(self.folder, name="good"))
        result, lines = self.list_lines()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("KEYBOARD", lines.get("good.sock", ""), result.stdout)
        for name, (_, refused) in hellos.items():
            if refused:
                with self.subTest(hello=name):
                    self.assertNotIn("KEYBOARD", lines.get(name + ".sock", ""))

    def test_bad_frame_length_counts_as_unplugged(self):
        class Broken(ForeignDevice):
            length = 0

            def on_output(self, report_id, data):
                return [struct.pack("<I", self.length) + b"\x03" + bytes(63)]

        for length in (0, wire.MAX_FRAME + 1):
            with self.subTest(length=length):
                device = Broken(self.folder, name="broken%d" % length)
                device.length = length
                self.plug(device)
                result = self.varkelctl(*LONG_COMMAND_WAIT, "read")
                self.assertNotEqual(result.returncode, 0)
                self.assertTrue(result.stderr.strip() or result.stdout.strip())
                self.assertEqual(len(device.frames(wire.OUTPUT)), 1,
                                 "the host went on talking to a device that broke the framing")
                device.stop()

    def test_device_closing_the_connection_is_a_removal(self):
        class Quitter(ForeignDevice):
            """Ends the connection on the first command with this code (0: right
            after HELLO), without answering it."""
            quit_on = 0

            def on_connect(self, conn):
                super().on_connect(conn)
                if self.quit_on == 0:
                    conn.shutdown(socket.SHUT_RDWR)

            def on_output(self, report_id, data):
                if data[0] == self.quit_on:
                    raise BrokenPipeError("pulled out")
                return super().on_output(report_id, data)

        for quit_on in (0, 0x01, 0x03):
            with self.subTest(quit_on=quit_on):
                device = Quitter(self.folder, name="quitter%d" % quit_on)
                device.quit_on = quit_on
                self.plug(device)
                result = self.varkelctl(*LONG_COMMAND_WAIT, "read")
                self.assertGreater(result.returncode, 0, "killed by a signal or no failure:\n"
                                   + result.stderr)
                self.assertTrue(result.stderr.strip(), "no message")
                commands = [payload[1] for _, _, payload in device.frames(wire.OUTPUT)]
                if quit_on:
                    self.assertEqual(commands.count(quit_on), 1, "the host went on after the device was gone")
                    self.assertEqual(commands[-1], quit_on)
                device.stop()

if __name__ == "__main__":
    unittest.main()
