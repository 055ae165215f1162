#!/usr/bin/env python3
"""The file checks of dylib_file.py, each on a fault put into a copy of the
built library: every check family must catch its fault.

    REDIVU_DYLIB=... REDIVU_EXPORTS_FILE=... REDIVU_PROJECT_VERSION=... \\
    REDIVU_MINIMUMS=x86_64=10.12,arm64=11.0 REDIVU_LIPO=llvm-lipo-14 python -m unittest -v test_dylib_file

Faults that rewrite load commands or symbols go into the x86_64 or arm64
slice on its own (llvm-lipo -thin), the checks then expecting that slice only.
"""
import contextlib
import io
import os
import shutil
import struct
import subprocess
import tempfile
import unittest

import lief

import dylib_file

DYLIB = os.environ.get("REDIVU_DYLIB", "")
EXPORTS = dylib_file.export_names(os.environ.get("REDIVU_EXPORTS_FILE", "/dev/null"))
VERSION = os.environ.get("REDIVU_PROJECT_VERSION", "")
LIPO = os.environ.get("REDIVU_LIPO", "llvm-lipo-14")
MINIMUMS = dict(pair.split("=", 1) for pair in os.environ.get("REDIVU_MINIMUMS", "").split(",") if pair)

# Offsets inside load commands (mach-o/loader.h).
DYLIB_CURRENT_VERSION = 16      # dylib_command: cmd, cmdsize, name offset, timestamp, current_version
BUILD_VERSION_MINOS = 12        # build_version_command: cmd, cmdsize, platform, minos
VERSION_MIN_VERSION = 8         # version_min_command: cmd, cmdsize, version
SEGMENT_MAXPROT = 56            # segment_command_64: cmd, cmdsize, segname[16], 4 x 64-bit, maxprot, initprot
SEGMENT_INITPROT = 60
ALL_PROTECTIONS = 7


def thin(processor, folder, source=None):
    """The PROCESSOR slice of SOURCE (the library unless given) alone, as a file in FOLDER."""
    source = source or DYLIB
    path = os.path.join(folder, f"{processor}-{os.path.basename(source)}")
    subprocess.run([LIPO, source, "-thin", processor, "-output", path], check=True)
    return path


def patch(path, offset, data):
    with open(path, "r+b") as file:
        file.seek(offset)
        file.write(data)


def command_offset(path, command_type, segment_name=None):
    binary = lief.MachO.parse(path).at(0)
    for command in binary.commands:
        if command.command == command_type and (segment_name is None or command.name == segment_name):
            return command.command_offset
    raise AssertionError(f"no {command_type} {segment_name or ''} in {path}")


def slice_missing(folder):
    return thin("x86_64", folder), MINIMUMS


def install_name_changed(folder):
    path = thin("x86_64", folder)
    with open(path, "rb") as file:
        start = file.read().index(dylib_file.INSTALL_NAME.encode())
    patch(path, start + len("@rpath/lib"), b"other")
    return path, {"x86_64": MINIMUMS["x86_64"]}


def current_version_changed(folder):
    path = thin("arm64", folder)
    offset = command_offset(path, lief.MachO.LoadCommand.TYPE.ID_DYLIB)
    patch(path, offset + DYLIB_CURRENT_VERSION, struct.pack("<I", 2 << 16))
    return path, {"arm64": MINIMUMS["arm64"]}


def arm64_minimum_raised(folder):
    path = thin("arm64", folder)
    offset = command_offset(path, lief.MachO.LoadCommand.TYPE.BUILD_VERSION)
    patch(path, offset + BUILD_VERSION_MINOS, struct.pack("<I", 12 << 16))
    return path, {"arm64": MINIMUMS["arm64"]}


def x86_64_minimum_raised(folder):
    path = thin("x86_64", folder)
    offset = command_offset(path, lief.MachO.LoadCommand.TYPE.VERSION_MIN_MACOSX)
    patch(path, offset + VERSION_MIN_VERSION, struct.pack("<I", (10 << 16) | (15 << 8)))  # 10.15
    return path, {"x86_64": MINIMUMS["x86_64"]}


def with_lief(processor, folder, change):
    path = thin(processor, folder)
    binary = lief.MachO.parse(path).at(0)
    change(binary)
    binary.write(path)
    return path, {processor: MINIMUMS[processor]}


def export_hidden(folder):
    return with_lief("arm64", folder, lambda binary: binary.unexport("_stdead"))


def export_renamed(folder):
    """_ctitre exported as _ctitrx: one name beyond the list (and one missing), by an edge of the export trie."""
    path = thin("x86_64", folder)
    export_offset, export_size = lief.MachO.parse(path).at(0).dyld_info.export_info
    with open(path, "rb") as file:
        trie = file.read()[export_offset:export_offset + export_size]
    patch(path, export_offset + trie.index(b"titre\0") + len("titr"), b"x")
    return path, {"x86_64": MINIMUMS["x86_64"]}


def library_added(folder):
    return with_lief("arm64", folder, lambda binary: binary.add_library("/usr/lib/libc++.1.dylib"))


def import_renamed(folder):
    path = thin("x86_64", folder)
    with open(path, "rb") as file:
        data = file.read()
    with open(path, "wb") as file:
        file.write(data.replace(b"_dlsym\0", b"_dlsyn\0"))
    return path, {"x86_64": MINIMUMS["x86_64"]}


def arm64_code_byte_changed(source, folder):
    """A copy of the universal SOURCE with one code byte of its arm64 slice
    changed after signing: page 0 no longer matches its hash."""
    path = os.path.join(folder, f"changed-{os.path.basename(source)}")
    shutil.copy(source, path)
    fat = lief.MachO.parse(path)
    arm64 = next(fat.at(i) for i in range(fat.size) if fat.at(i).header.cpu_type == lief.MachO.Header.CPU_TYPE.ARM64)
    code_byte = arm64.fat_offset + arm64.get_section("__text").offset
    with open(path, "rb") as file:
        original = file.read()[code_byte]
    patch(path, code_byte, bytes([original ^ 0x01]))
    return path, MINIMUMS


def data_segment_made_executable(source, processor, folder):
    """SOURCE's PROCESSOR slice alone, its __DATA segment writable and executable."""
    path = thin(processor, folder, source)
    offset = command_offset(path, lief.MachO.LoadCommand.TYPE.SEGMENT_64, "__DATA")
    patch(path, offset + SEGMENT_MAXPROT, struct.pack("<II", ALL_PROTECTIONS, ALL_PROTECTIONS))
    return path, {processor: MINIMUMS[processor]}


def assert_each_fault_caught(test, faults, check_file):
    """Makes each fault of FAULTS ((name, make, failing check) rows) in its
    own folder and asserts that check_file(path, minimums) fails that check."""
    for index, (fault, make, check) in enumerate(faults):
        with test.subTest(index=index, fault=fault), tempfile.TemporaryDirectory() as folder:
            path, minimums = make(folder)
            with contextlib.redirect_stdout(io.StringIO()) as output:
                checks = check_file(path, minimums)
            failing = [line.strip() for line in output.getvalue().splitlines() if "FAILED" in line]
            print(f"[{index}] {fault}: {' | '.join(failing) or 'nothing failed'}")
            test.assertIn(check, checks.failed, output.getvalue())


def byte_changed_after_signing(folder):
    return arm64_code_byte_changed(DYLIB, folder)


def data_segment_executable(folder):
    return data_segment_made_executable(DYLIB, "arm64", folder)


# (fault, how it is made, the check that must fail)
FAULTS = [
    ("the x86_64 slice alone",  slice_missing, "slices"),
    ("install name changed", install_name_changed, "x86_64: install name"),
    ("current version 2.0.0", current_version_changed, "arm64: current version"),
    ("arm64 minimum 12.0", arm64_minimum_raised, "arm64: minimum macOS"),
    ("x86_64 minimum 10.15", x86_64_minimum_raised, "x86_64: minimum macOS"),
    ("_stdead no longer exported", export_hidden, "arm64: exports missing / beyond the list"),
    ("_ctitre exported as _ctitrx", export_renamed, "x86_64: exports missing / beyond the list"),
    ("libc++ loaded", library_added, "arm64: libraries loaded"),
    ("an import beyond the list", import_renamed, "x86_64: imports"),
    ("a code byte changed after signing", byte_changed_after_signing,
     "arm64: code signature (ad hoc, every page hash recomputed)"),
    ("__DATA writable and executable", data_segment_executable, "arm64: segments both writable and executable"),
]


class FaultsCaught(unittest.TestCase):
    def test_the_built_file_passes(self):
        with contextlib.redirect_stdout(io.StringIO()) as output:
            checks = dylib_file.check_file(DYLIB, EXPORTS, VERSION, MINIMUMS)
        self.assertEqual(checks.failed, [], output.getvalue())
        self.assertGreater(checks.total, 20)

    def test_each_fault_is_caught(self):
        assert_each_fault_caught(
            self, FAULTS, lambda path, minimums: dylib_file.check_file(path, EXPORTS, VERSION, minimums))


if __name__ == "__main__":
    unittest.main()
