"""The wheels of the Python module as packaging/python_wheel.py makes them:
each platform wheel (the package presets with wheelTags) built from the Linux
library of this build and the other targets' files in dist/, and every one
checked from its files (tests/files/packaging/wheel_checks.py); then the checks
themselves, each on a wheel with one known fault."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

import faulty_wheel
import python_wheel
import wheel_checks

VERSION = os.environ["REDIVU_PROJECT_VERSION"]
LIBRARY = os.environ["REDIVU_LIBRARY"]
LINUX_TARGET = "linux"


def source_tree():
    """The files and folders of the source tree, less the top build/ and .git and Python's caches."""
    paths = {os.path.relpath(os.path.join(folder, name), python_wheel.ROOT)
             for folder, folders, names in os.walk(python_wheel.ROOT) for name in names + folders}
    return {path for path in paths
            if path.split(os.sep)[0] not in ("build", ".git") and "__pycache__" not in path.split(os.sep)}


# Before any wheel is made here.
SOURCE_TREE_BEFORE = source_tree()


def dist_folders():
    """Target -> its folder in dist/, from the presets' REDIVU_DIST_DIR."""
    with open(os.path.join(python_wheel.ROOT, "CMakePresets.json"), encoding="utf-8") as presets:
        configure = json.load(presets)["configurePresets"]
    # The Windows presets name their folder through the base preset's environment.
    environment = {}
    for preset in configure:
        environment.update(preset.get("environment", {}))

    def expand(value):
        value = re.sub(r"\$env\{(\w+)\}", lambda name: environment[name.group(1)], value)
        return value.replace("${sourceDir}", python_wheel.ROOT)

    return {preset["name"]: expand(preset["cacheVariables"]["REDIVU_DIST_DIR"])
            for preset in configure if "REDIVU_DIST_DIR" in preset.get("cacheVariables", {})}


class WheelsTest(unittest.TestCase):
    """Every wheel the builder makes from the libraries at hand is honest."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.addClassCleanup(shutil.rmtree, cls.folder)
        folders = {LINUX_TARGET: os.path.dirname(LIBRARY)}
        cls.missing = []
        dist = dist_folders()
        for row in python_wheel.read_table():
            if row.target in folders or row.target not in dist:
                continue
            if os.path.isfile(os.path.join(dist[row.target], row.library)):
                folders[row.target] = dist[row.target]
            else:
                cls.missing.append(f"{os.path.relpath(os.path.join(dist[row.target], row.library), python_wheel.ROOT)}"
                                   f" (build the {row.target} preset first)")
        arguments = ["--output", cls.folder] + [f"--library-folder={t}={f}" for t, f in sorted(folders.items())]
        python_wheel.main(arguments)
        cls.wheels = sorted(os.listdir(cls.folder))
        for missing in cls.missing:
            print(f"SKIPPED: no wheel checked for {missing}")
        print("NOTE: the ARM and Windows wheels are checked from their files only; installing and loading is run "
              "with the x86_64 wheel (packaging.python_wheel), no Python of those targets runs here")

    def test_every_wheel_is_honest_to_its_tags(self):
        with tempfile.TemporaryDirectory() as scratch:
            for name in self.wheels:
                with self.subTest(wheel=name):
                    facts, problems = wheel_checks.check(os.path.join(self.folder, name), VERSION, scratch)
                    print(f"{name}: {os.path.getsize(os.path.join(self.folder, name))} bytes, {facts}")
                    self.assertEqual(problems, [])

    def test_the_pure_wheel_and_the_linux_wheel_are_made(self):
        linux = next(row for row in python_wheel.read_table() if row.target == LINUX_TARGET)
        self.assertIn(python_wheel.wheel_name(VERSION, ["any"]), self.wheels)
        self.assertIn(python_wheel.wheel_name(VERSION, linux.platforms), self.wheels)

    def test_the_version_is_the_projects(self):
        self.assertEqual(python_wheel.project_version(), VERSION)

    def test_the_command_by_hand_writes_only_into_its_output_folder(self):
        with tempfile.TemporaryDirectory() as output:
            subprocess.run([sys.executable, os.path.join(python_wheel.ROOT, "packaging", "python_wheel.py"),
                            "--output", output, f"--library-folder={LINUX_TARGET}={os.path.dirname(LIBRARY)}"],
                           cwd=python_wheel.ROOT, check=True, capture_output=True)
            self.assertIn(python_wheel.wheel_name(VERSION, ["any"]), os.listdir(output))
        self.assertEqual(source_tree() - SOURCE_TREE_BEFORE, set())

    def test_same_inputs_give_the_same_bytes(self):
        with tempfile.TemporaryDirectory() as again:
            python_wheel.main(["--output", again, f"--library-folder={LINUX_TARGET}={os.path.dirname(LIBRARY)}"])
            for name in os.listdir(again):
                with self.subTest(wheel=name):
                    with open(os.path.join(again, name), "rb") as second, \
                            open(os.path.join(self.folder, name), "rb") as first:
                        self.assertEqual(second.read(), first.read())


def tampered_record(wheel):
    """The module in the wheel changed by one byte, RECORD left as it was."""
    with zipfile.ZipFile(wheel) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    with zipfile.ZipFile(wheel, "w") as target:
        for info, data in entries:
            target.writestr(info, data.replace(b"ctypes binding", b"ctypes Binding", 1)
                            if info.filename == "redivu_syst_kv.py" else data)


def file_not_recorded(wheel):
    with zipfile.ZipFile(wheel, "a") as target:
        target.writestr("stray.txt", b"not in RECORD\n")


def windows_library(target):
    return os.path.join(dist_folders()[target], wheel_checks.WINDOWS_LIBRARY)


def macos_library():
    return os.path.join(dist_folders()["macos"], wheel_checks.MACOS_LIBRARY)


# (what, library file, name in the wheel, platform tags, change to the written wheel, problem text)
FAULTS = [
    # The machine and the glibc versions against a manylinux tag: auditwheel's (test_wheel_tools.py).
    ("x86_64 library under an armv7l tag (soft-float flags)", lambda: LIBRARY, wheel_checks.LINUX_LIBRARY,
     ["manylinux_2_17_armv7l"], None, "lack 0x400 (hard-float ABI) that manylinux_2_17_armv7l wants"),
    ("the C++ runtime needed", lambda: os.environ["REDIVU_TRAY_RECORDING_LIBRARY"], wheel_checks.LINUX_LIBRARY,
     ["manylinux_2_17_x86_64"], None, "needs libstdc++.so.6, outside the manylinux policy"),
    ("the same under the old alias", lambda: os.environ["REDIVU_TRAY_RECORDING_LIBRARY"],
     wheel_checks.LINUX_LIBRARY, ["manylinux2014_x86_64"], None, "needs libgcc_s.so.1, outside"),
    ("the library under its versioned name", lambda: LIBRARY, "libredivu_syst_Kv.so.1.0.0",
     ["manylinux_2_17_x86_64"], None, "holds the libraries ['libredivu_syst_Kv.so.1.0.0'], expected"),
    ("a Linux library under a Windows tag", lambda: LIBRARY, wheel_checks.LINUX_LIBRARY, ["win_amd64"], None,
     "holds the libraries ['libredivu_syst_Kv.so'], expected ['redivu_syst_Kv.dll']"),
    ("a module changed after RECORD", lambda: LIBRARY, wheel_checks.LINUX_LIBRARY, ["manylinux_2_17_x86_64"],
     tampered_record, "RECORD says redivu_syst_kv.py is"),
    ("a file RECORD does not list", lambda: LIBRARY, wheel_checks.LINUX_LIBRARY, ["manylinux_2_17_x86_64"],
     file_not_recorded, "RECORD lists"),
    # The win_arm64 row's check, on a DLL of another machine: no ARM64 file is made here.
    ("the 64-bit x86 DLL under the ARM64 tag", lambda: windows_library("win64"), wheel_checks.WINDOWS_LIBRARY,
     ["win_arm64"], None, "PE machine 0x8664, optional header 0x20b: win_arm64 wants machine 0xaa64"),
    ("the 64-bit DLL under the 32-bit tag", lambda: windows_library("win64"), wheel_checks.WINDOWS_LIBRARY,
     ["win32"], None, "PE machine 0x8664, optional header 0x20b: win32 wants machine 0x14c, optional header 0x10b"),
    ("the 32-bit DLL under the 64-bit tag", lambda: windows_library("win32"), wheel_checks.WINDOWS_LIBRARY,
     ["win_amd64"], None, "PE machine 0x14c, optional header 0x10b: win_amd64 wants machine 0x8664"),
    ("a Windows DLL under a Linux tag", lambda: windows_library("win64"), wheel_checks.LINUX_LIBRARY,
     ["manylinux_2_17_x86_64"], None, "the library is not an ELF file"),
    ("the universal macOS library under an arm64 tag", macos_library, wheel_checks.MACOS_LIBRARY,
     ["macosx_11_0_arm64"], None, "Mach-O slices ['0x1000007', '0x100000c']: macosx_11_0_arm64 wants ['0x100000c']"),
    ("a Linux library under the universal2 tag", lambda: LIBRARY, wheel_checks.MACOS_LIBRARY,
     ["macosx_10_12_universal2"], None, "the library is not a Mach-O file"),
    ("the macOS library under its Linux name", macos_library, wheel_checks.LINUX_LIBRARY,
     ["macosx_10_12_universal2"], None, "holds the libraries ['libredivu_syst_Kv.so'], expected"),
]


class ChecksTest(unittest.TestCase):
    """Each check finds the fault it is there for."""

    def test_each_fault_is_found(self):
        with tempfile.TemporaryDirectory() as folder:
            for index, (what, library, name, platforms, change, problem) in enumerate(FAULTS):
                with self.subTest(row=index, fault=what):
                    source = library()
                    if not os.path.isfile(source):
                        print(f"SKIPPED: fault '{what}' not tried: no {source} (build its preset first)")
                        continue
                    wheel, stage = faulty_wheel.stage(folder, index, source, name, platforms, change, VERSION)
                    _, problems = wheel_checks.check(wheel, VERSION, stage)
                    self.assertTrue(any(problem in found for found in problems), f"row {index}: {problems}")


if __name__ == "__main__":
    unittest.main()
