"""The keyboard's memory image as the stand-in keyboard keeps it: the settings
area (0x000, 166 bytes), the colour area (0x100, 1298 bytes) and the slot
area (0x900, 1024 bytes), each guarded by a 16-bit byte sum."""

import struct

SETTINGS_ADDRESS, SETTINGS_LENGTH = 0x000, 166
COLOURS_ADDRESS, COLOURS_LENGTH = 0x100, 1298
SLOTS_ADDRESS, SLOTS_LENGTH = 0x900, 1024

DEFAULT_COLOURS = bytes([0x00, 0x00, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00,
                         0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF])

# functionType, functionCode, repeat, eventCount, first event word
FACTORY_SLOTS = [(7, 47, 0, 1, 0x1223), (7, 64, 0, 1, 0x118A),
                 (5, 22, 0, 1, 0x1183), (7, 63, 0, 1, 0x1192)]


def checksum16(data):
    return (0x8032 + sum(data)) & 0xFFFF


def sealed(body):
    return bytes(body) + struct.pack("<H", checksum16(body))


def factory_settings():
    body = bytearray(164)
    body[0:5] = bytes([0, 0, 4, 1, 3])
    body[5:9] = bytes([0, 8, 2, 5])
    body[9] = 1
    for effect in range(11):
        body[10 + 2 * effect:12 + 2 * effect] = bytes([0, 3])
    for offset in (32, 53, 74, 95, 116, 137):
        body[offset:offset + 21] = DEFAULT_COLOURS
    body[158:164] = bytes([0xFF, 0x00, 0x00, 0xFF, 0x7F, 0x00])
    return sealed(body)


def factory_colours():
    return sealed(bytes(1296))


def factory_slots():
    out = bytearray()
    for ftype, code, repeat, count, event in FACTORY_SLOTS:
        block = bytearray(254)
        block[0:4] = bytes([ftype, code, repeat, count])
        block[4:6] = struct.pack("<H", event)
        out += sealed(block)
    return bytes(out)


class KeyboardMemory:
    """Addressable memory of the three areas; other addresses read as 0."""

    def __init__(self):
        self.areas = {SETTINGS_ADDRESS: bytearray(factory_settings()),
                      COLOURS_ADDRESS: bytearray(factory_colours()),
                      SLOTS_ADDRESS: bytearray(factory_slots())}

    def _locate(self, address, count):
        for start, area in self.areas.items():
            if start <= address and address + count <= start + len(area):
                return area, address - start
        return None, 0

    def read(self, address, count):
        area, offset = self._locate(address, count)
        return bytes(area[offset:offset + count]) if area is not None else bytes(count)

    def write(self, address, data):
        area, offset = self._locate(address, len(data))
        if area is None:
            return False
        area[offset:offset + len(data)] = data
        return True

    @property
    def settings(self):
        return bytes(self.areas[SETTINGS_ADDRESS])

    @property
    def colours(self):
        return bytes(self.areas[COLOURS_ADDRESS])

    @property
    def slots(self):
        return bytes(self.areas[SLOTS_ADDRESS])

    def image(self):
        return self.settings + self.colours + self.slots
