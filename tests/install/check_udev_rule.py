#!/usr/bin/env python3
"""Checks the keyboard's access rule where udevadm cannot ("udevadm verify"
came after Debian 12's udev): every line is a list of KEY op "value" pairs
that udev knows, and one rule tags the keyboard's hidraw nodes for the seat's
user by the VID and PID of the factory settings.

usage: check_udev_rule.py RULES_FILE CONFIG_SET_INI
"""
import configparser
import re
import sys

MATCH_KEYS = {"ACTION", "DEVPATH", "KERNEL", "KERNELS", "SUBSYSTEM", "SUBSYSTEMS", "DRIVER", "DRIVERS"}
ATTR_KEYS = {"ATTR", "ATTRS", "ENV", "SYSCTL"}
ASSIGN_KEYS = {"TAG", "TAGS", "MODE", "GROUP", "OWNER", "SYMLINK", "RUN", "NAME", "GOTO", "LABEL", "OPTIONS"}
PAIR = re.compile(r'\s*([A-Z]+)(\{[A-Za-z0-9_./-]+\})?\s*(==|!=|\+=|-=|:=|=)\s*"([^"\\]*)"\s*(,|$)')


def pairs(line):
    position = 0
    while position < len(line):
        match = PAIR.match(line, position)
        if not match:
            raise ValueError(f"cannot read from column {position + 1}: {line[position:]!r}")
        key, attribute, op, value = match.group(1), match.group(2), match.group(3), match.group(4)
        if key in ATTR_KEYS:
            if not attribute:
                raise ValueError(f"{key} needs an attribute name")
        elif attribute:
            raise ValueError(f"{key} takes no attribute name")
        elif key not in MATCH_KEYS | ASSIGN_KEYS:
            raise ValueError(f"unknown key {key}")
        if key in MATCH_KEYS and op not in ("==", "!="):
            raise ValueError(f"{key} can only be compared")
        yield key, attribute, op, value
        position = match.end()
        if match.group(5) == "" and position < len(line):
            raise ValueError("text after the last pair")


def main():
    rules_path, factory_path = sys.argv[1], sys.argv[2]
    factory = configparser.ConfigParser()
    factory.read(factory_path)
    vid = factory["Setting"]["VID"].lower()
    pid = factory["Setting"]["PID"].lower()
    tagged = False
    with open(rules_path, encoding="ascii") as rules:
        for number, line in enumerate(rules, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            try:
                found = {(key, attribute or "", op): value for key, attribute, op, value in pairs(line)}
            except ValueError as error:
                sys.exit(f"{rules_path}:{number}: {error}")
            if (found.get(("SUBSYSTEM", "", "==")) == "hidraw"
                    and found.get(("ATTRS", "{idVendor}", "==")) == vid
                    and found.get(("ATTRS", "{idProduct}", "==")) == pid
                    and found.get(("TAG", "", "+=")) == "uaccess"):
                tagged = True
    if not tagged:
        sys.exit(f"{rules_path}: no rule tags hidraw {vid}:{pid} with uaccess")
    print(f"{rules_path}: hidraw {vid}:{pid} is tagged for the seat's user")


if __name__ == "__main__":
    main()
