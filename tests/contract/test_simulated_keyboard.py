"""varkel-sim seen from a host written to the wire contract alone."""

import os
import shutil
import socket
import stat
import struct
import unittest

import hid_wire as wire
from foreign_host import ForeignHost, Sandbox, command_report, program
from keyboard_memory import SLOTS_ADDRESS, SLOTS_LENGTH, KeyboardMemory

START_TIMEOUT = 10.0
ANSWER_TIMEOUT = 2.0


class SimulatedKeyboardCase(unittest.TestCase):
    def setUp(self):
        if not os.access(program("varkel-sim"), os.X_OK):
            self.skipTest("varkel-sim is not built")
        self.sandbox = Sandbox()
        self.addCleanup(self.sandbox.close)
        self.sim = self.sandbox.start([program("varkel-sim"), "--memory-only", "--name", "kbd"])
        self.path = self.wait_for_socket()

    def wait_for_socket(self):
        found = wire.wait_until(lambda: wire.socket_files(self.sandbox.device_folder), START_TIMEOUT)
        self.assertEqual(len(found), 1, "no single socket file; sim said:\n" + self.sim.text())
        return found[0]

    def connect(self):
        host = ForeignHost(self.path)
        self.addCleanup(host.close)
        return host

    def description(self, host):
        _, status, report = host.get_feature(16, 8)
        self.assertEqual(status, 0)
        self.assertEqual(report[0], 16)
        return report[3], report[4], report[5], report[6]  # LED rows, LED cols, key rows, key cols


class DiscoveryAndHello(SimulatedKeyboardCase):
    def test_socket_sits_in_a_private_folder(self):
        folder_mode = os.stat(self.sandbox.device_folder).st_mode
        self.assertEqual(stat.S_IMODE(folder_mode), 0o700)
        self.assertTrue(stat.S_ISSOCK(os.stat(self.path).st_mode))
        self.assertTrue(self.path.endswith(".sock"))

    def test_hello_carries_the_keyboard_ids_and_descriptor(self):
        host = self.connect()
        hello = host.hello
        self.assertEqual((hello["vid"], hello["pid"]), (wire.KEYBOARD_VID, wire.KEYBOARD_PID))
        self.assertGreaterEqual(hello["release"], 0x110)
        self.assertTrue(hello["name"])

        parsed = wire.parse_descriptor(hello["descriptor"])
        self.assertEqual([(c["type"], c["page"], c["usage"]) for c in parsed["collections"]],
                         [(1, wire.KEYBOARD_USAGE_PAGE, wire.KEYBOARD_USAGE)])
        led_rows, led_columns, key_rows, key_columns = self.description(host)
        expected = {"input": {}, "output": {}, "feature": {}}
        for rid, kind, size in wire.keyboard_reports(key_rows, key_columns, led_rows, led_columns):
            expected[kind][rid] = size
        self.assertEqual(parsed["reports"], expected)
        self.assertEqual(max(parsed["reports"]["input"].values()) + 1, 64)
        self.assertEqual(max(parsed["reports"]["output"].values()) + 1, 64)


class FeatureReports(SimulatedKeyboardCase):
    def test_known_reports_answer_with_their_sequence_id_and_length(self):
        host = self.connect()
        led_rows, led_columns, key_rows, key_columns = self.description(host)
        sizes = {16: 7, 17: 256, 18: key_rows * key_columns,
                 19: led_rows * led_columns * 3, 20: 166, 21: 1298, 22: 1}
        for rid, size in sizes.items():
            with self.subTest(report=rid):
                sequence = host.sequence + 1 & 0xFFFF
                got_sequence, status, report = host.get_feature(rid, size + 1, ANSWER_TIMEOUT)
                self.assertEqual(got_sequence, sequence)
                self.assertEqual(status, 0)
                self.assertEqual(report[0], rid)
                self.assertEqual(len(report), size + 1)
        host.get_feature(22, 2, ANSWER_TIMEOUT)
        self.assertEqual(host.skipped, [], "frames besides one answer per request")

    def test_answer_never_exceeds_what_was_asked_for(self):
        # Whether a short or long n is refused or served is the device's
        # choice; a served report must start with its id and fit in n.
        host = self.connect()
        for wanted in (10, 300):
            with self.subTest(wanted=wanted):
                _, status, report = host.get_feature(17, wanted, ANSWER_TIMEOUT)
                if status == 0:
                    self.assertEqual(report[0], 17)
                    self.assertLessEqual(len(report), min(wanted, 257))
                else:
                    self.assertEqual(report, b"")

    def test_unknown_report_or_impossible_length_fails(self):
        host = self.connect()
        for rid, wanted in ((99, 8), (9, 64), (16, 0)):
            with self.subTest(report=rid, wanted=wanted):
                _, status, report = host.get_feature(rid, wanted, ANSWER_TIMEOUT)
                self.assertNotEqual(status, 0)
                self.assertEqual(report, b"")
        _, status, _ = host.get_feature(22, 2, ANSWER_TIMEOUT)
        self.assertEqual(status, 0, "the device must still answer after refusals")

    def test_set_feature_is_confirmed_with_its_sequence(self):
        host = self.connect()
        sequence, status, payload = host.set_feature(bytes([32]) + bytes(324), ANSWER_TIMEOUT)
        self.assertEqual(status, 0)
        self.assertEqual(len(payload), 3)
        sequence, status, _ = host.set_feature(bytes([99, 1, 2, 3]), ANSWER_TIMEOUT)
        self.assertNotEqual(status, 0)


class OutputAndInputReports(SimulatedKeyboardCase):
    def test_memory_read_command_is_answered_with_the_settings_bytes(self):
        host = self.connect()
        _, _, settings = host.get_feature(20, 167, ANSWER_TIMEOUT)
        host.output(command_report(0x03, param=0x03B, length=59))
        answer = host.wait_input(lambda r: r[0] == 9 and r[1] == 0x03, ANSWER_TIMEOUT)
        self.assertEqual(len(answer), 64)
        address, count = struct.unpack_from("<HB", answer, 2)
        self.assertEqual((address, count), (0x03B, 59))
        self.assertEqual(answer[5:5 + 59], settings[1 + 0x3B:1 + 0x3B + 59])

    def test_fresh_keyboard_holds_the_factory_image(self):
        host = self.connect()
        _, _, settings = host.get_feature(20, 167, ANSWER_TIMEOUT)
        _, _, colours = host.get_feature(21, 1299, ANSWER_TIMEOUT)
        slots = bytearray()
        for address in range(SLOTS_ADDRESS, SLOTS_ADDRESS + SLOTS_LENGTH, 59):
            count = min(59, SLOTS_ADDRESS + SLOTS_LENGTH - address)
            host.output(command_report(0x03, param=address, length=count))
            answer = host.wait_input(lambda r: r[0] == 9 and r[1] == 0x03, ANSWER_TIMEOUT)
            self.assertEqual(struct.unpack_from("<HB", answer, 2), (address, count))
            slots += answer[5:5 + count]
        self.assertEqual(settings[1:] + colours[1:] + bytes(slots), KeyboardMemory().image())

    def test_get_state_is_acknowledged_with_the_first_settings_bytes(self):
        host = self.connect()
        _, _, settings = host.get_feature(20, 167, ANSWER_TIMEOUT)
        host.output(command_report(0x01))
        answer = host.wait_input(lambda r: r[0] == 9 and r[1] == 0x01, ANSWER_TIMEOUT)
        self.assertEqual(answer[2:34], settings[1:33])

    def test_unknown_frame_type_is_skipped(self):
        host = self.connect()
        host.send(0x42, b"whatever the future brings")
        host.send(0xFF, b"")
        _, status, report = host.get_feature(22, 2, ANSWER_TIMEOUT)
        self.assertEqual((status, report[:1]), (0, bytes([22])))

    def test_unasked_input_between_request_and_answer_is_allowed(self):
        host = self.connect()
        self.sim.tell("light brightness 2")
        change = host.wait_input(lambda r: r[0] == 9 and r[1] == 0x01, ANSWER_TIMEOUT)
        self.assertEqual(change[2 + 2], 2, "brightness is byte 2 of the settings")
        self.sim.tell("light brightness 3")
        _, status, report = host.get_feature(20, 167, ANSWER_TIMEOUT)
        self.assertEqual(status, 0)
        host.wait_input(lambda r: r[0] == 9 and r[1] == 0x72, ANSWER_TIMEOUT)


class Connections(SimulatedKeyboardCase):
    def test_second_connection_waits_for_the_first_to_close(self):
        first = self.connect()
        second = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(second.close)
        second.connect(self.path)
        reader = wire.FrameReader(second)
        with self.assertRaises(TimeoutError):
            reader.read(0.5)  # no HELLO while the first host holds the device
        first.close()
        kind, _ = reader.read(ANSWER_TIMEOUT)
        self.assertEqual(kind, wire.HELLO)

    def test_reconnecting_after_close_is_served(self):
        for _ in range(3):
            host = ForeignHost(self.path)
            host.send(wire.GET_FEATURE, struct.pack("<HBH", 1, 16, 8))  # left unread on purpose
            host.close()
        host = self.connect()
        _, status, _ = host.get_feature(16, 8, ANSWER_TIMEOUT)
        self.assertEqual(status, 0)

    def test_bad_frame_length_ends_the_session_only(self):
        for length in (0, wire.MAX_FRAME + 1):
            with self.subTest(length=length):
                host = self.connect()
                host.sock.sendall(struct.pack("<I", length) + b"\x04" * 8)
                self.assertTrue(host.reader.wait_closed(ANSWER_TIMEOUT))
                host.close()
        host = self.connect()
        _, status, _ = host.get_feature(22, 2, ANSWER_TIMEOUT)
        self.assertEqual(status, 0)


class GoingAway(SimulatedKeyboardCase):
    def test_unplug_removes_the_socket_and_plug_brings_it_back(self):
        host = self.connect()
        self.sim.tell("unplug")
        self.assertTrue(wire.wait_until(lambda: not os.path.exists(self.path), ANSWER_TIMEOUT))
        self.assertTrue(host.reader.wait_closed(ANSWER_TIMEOUT),
                        "an unplugged device should end the host's connection")
        self.sim.tell("plug")
        self.assertTrue(wire.wait_until(lambda: os.path.exists(self.path), ANSWER_TIMEOUT))
        again = self.connect()
        self.assertEqual(again.hello["vid"], wire.KEYBOARD_VID)

    def test_termination_removes_the_socket(self):
        self.connect()
        self.sim.process.terminate()
        self.sim.process.wait(START_TIMEOUT)
        self.assertFalse(os.path.exists(self.path))

    def test_quit_removes_the_socket(self):
        self.sim.tell("quit")
        self.sim.process.wait(START_TIMEOUT)
        self.assertFalse(os.path.exists(self.path))


if __name__ == "__main__":
    unittest.main()


class KeyboardInUse(SimulatedKeyboardCase):
    """While the program holds the keyboard, varkelctl says so, and fails,
    rather than finding nothing."""

    def start_program(self):
        if not os.access(program("varkel"), os.X_OK):
            self.skipTest("varkel is not built")
        # A portable copy of the program folder, so that the program's files
        # are written in the sandbox and not beside the build.
        folder = os.path.join(self.sandbox.root, "program")
        os.mkdir(folder)
        for name in ("varkel", "config-set.ini", "Icon.ico", "IconUnplug.ico"):
            if os.path.exists(program(name)):
                shutil.copy2(program(name), folder)
        os.symlink(program("skins"), os.path.join(folder, "skins"))
        # No session bus: the program cannot offer itself to varkelctl, and
        # holds the keyboard for itself alone.
        self.sandbox.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.sandbox.root, "no-bus")
        return self.sandbox.start([os.path.join(folder, "varkel"), "Hide"])

    def test_list_and_read_say_the_keyboard_is_in_use(self):
        app = self.start_program()

        def held():
            # The program asks for HELLO on a connection of its own first,
            # then opens the keyboard and keeps it.
            text = self.sim.text()
            return text.count("host connected") >= 2 and \
                text.count("host connected") > text.count("host disconnected")

        self.assertTrue(wire.wait_until(held, START_TIMEOUT),
                        "the program did not take the keyboard:\n" + app.text() + self.sim.text())
        for command in ("list", "read"):
            with self.subTest(command=command):
                result = self.sandbox.run([program("varkelctl"), "device", command])
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn("the keyboard is in use by another program", result.stderr)
