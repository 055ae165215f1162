#!/usr/bin/env python3
"""The file checks of probe_file.py, each on a fault put into a copy of the
built probe: every check family must catch its fault.

    REDIVU_PROBE=... REDIVU_MINIMUMS=x86_64=10.12,arm64=11.0 REDIVU_LIPO=llvm-lipo-14 \\
    python -m unittest -v test_probe_file

Faults that rewrite the header or load commands go into one slice on its own
(llvm-lipo -thin), the checks then expecting that slice only; in the x86_64
slice, which is unsigned, they break nothing else.
"""
import contextlib
import io
import os
import struct
import unittest

import lief

import probe_file
from test_dylib_file import (MINIMUMS, arm64_code_byte_changed, assert_each_fault_caught, data_segment_made_executable,
                             patch, thin)

PROBE = os.environ.get("REDIVU_PROBE", "")
HEADER_FILE_TYPE = 12   # mach_header_64: magic, cputype, cpusubtype, filetype
HEADER_FLAGS = 24       # mach_header_64: ..., filetype, ncmds, sizeofcmds, flags
MH_DYLIB = 6


def header_bytes(path):
    with open(path, "rb") as file:
        return file.read(32)


def arm64_slice_missing(folder):
    return thin("x86_64", folder, PROBE), MINIMUMS


def code_byte_changed_after_signing(folder):
    return arm64_code_byte_changed(PROBE, folder)


def identifier_changed(folder):
    """The code directory names another program: the page hashes still match."""
    path = thin("arm64", folder, PROBE)
    signature = lief.MachO.parse(path).at(0).code_signature
    with open(path, "rb") as file:
        blob = file.read()[signature.data_offset:signature.data_offset + signature.data_size]
    patch(path, signature.data_offset + blob.index(b"redivu-probe\0") + len("redivu-"), b"x")
    return path, {"arm64": MINIMUMS["arm64"]}


def pie_cleared(folder):
    path = thin("x86_64", folder, PROBE)
    (flags,) = struct.unpack_from("<I", header_bytes(path), HEADER_FLAGS)
    patch(path, HEADER_FLAGS, struct.pack("<I", flags & ~probe_file.MH_PIE))
    return path, {"x86_64": MINIMUMS["x86_64"]}


def made_a_dylib(folder):
    path = thin("x86_64", folder, PROBE)
    patch(path, HEADER_FILE_TYPE, struct.pack("<I", MH_DYLIB))
    return path, {"x86_64": MINIMUMS["x86_64"]}


def library_added(folder):
    path = thin("arm64", folder, PROBE)
    binary = lief.MachO.parse(path).at(0)
    binary.add_library("/usr/lib/libc++.1.dylib")
    binary.write(path)
    return path, {"arm64": MINIMUMS["arm64"]}


def data_segment_executable(folder):
    return data_segment_made_executable(PROBE, "x86_64", folder)


# (fault, how it is made, the check that must fail)
FAULTS = [
    ("the x86_64 slice alone", arm64_slice_missing, "slices"),
    ("a code byte of the arm64 slice changed after signing", code_byte_changed_after_signing,
     "arm64: code signature (ad hoc, every page hash recomputed)"),
    ("signature identifier redivu-xrobe", identifier_changed,
     "arm64: code signature (ad hoc, every page hash recomputed)"),
    ("MH_PIE cleared", pie_cleared, "x86_64: position independent (MH_PIE)"),
    ("file type MH_DYLIB", made_a_dylib, "x86_64: file type"),
    ("libc++ loaded", library_added, "arm64: libraries loaded"),
    ("__DATA writable and executable", data_segment_executable, "x86_64: segments both writable and executable"),
]


class FaultsCaught(unittest.TestCase):
    def test_the_built_file_passes(self):
        with contextlib.redirect_stdout(io.StringIO()) as output:
            checks = probe_file.check_file(PROBE, MINIMUMS)
        self.assertEqual(checks.failed, [], output.getvalue())
        self.assertGreater(checks.total, 10)

    def test_each_fault_is_caught(self):
        assert_each_fault_caught(self, FAULTS, probe_file.check_file)


if __name__ == "__main__":
    unittest.main()
