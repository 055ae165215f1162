"""The shared expectation tables (tests/support/model/expectations.h), read from the
program that prints them, for the tests written in Python."""
import json
import os
import struct
import subprocess

KINDS = ("analog-in", "analog-out", "binary-in", "binary-out")
NAME_EXPORTS = {"analog-in": "nead", "analog-out": "nsad", "binary-in": "neb", "binary-out": "nsb"}
NAME_DOUBLE_EXPORTS = {"analog-in": "neadouble", "analog-out": "nsadouble", "binary-in": "nebdouble",
                       "binary-out": "nsbdouble"}
TRAY_CHANNEL = 0


def load():
    dump = os.environ["REDIVU_EXPECTATION_DUMP"]
    return json.loads(subprocess.run([dump], check=True, capture_output=True).stdout)


def text_bytes(entry):
    return bytes.fromhex(entry["hex"])


def double_bits(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def named_channels(tables, kind):
    """[(channel, name bytes)]: channels 0 upward until the first empty name."""
    names = {row["channel"]: text_bytes(row) for row in tables["names"] if row["kind"] == kind}
    listed = []
    channel = 0
    while names.get(channel):
        listed.append((channel, names[channel]))
        channel += 1
    # The table must say where the list ends: an empty name right after it.
    assert names.get(channel) == b"", f"expectation tables do not end the {kind} names"
    return listed


def safe_rows(rows):
    """The write rows that leave the tray alone: tests never drive it."""
    return [row for row in rows if row["tray"] == "none" and row["channel"] != TRAY_CHANNEL]
