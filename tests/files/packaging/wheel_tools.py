#!/usr/bin/env python3
"""Every wheel checked by the Python ecosystem's own tools, those that run on Linux:

    .venv/bin/python tests/files/packaging/wheel_tools.py WHEEL...

- twine check --strict, on every wheel: the metadata PyPI accepts;
- auditwheel show, on each manylinux wheel: the policy the library meets
  (its glibc symbol versions, the libraries it needs, its machine) must be the
  wheel's first tag (manylinux_2_17_<machine>; manylinux_2_31_riscv64, the
  first policy with that processor);
- auditwheel show, on each musllinux wheel, with the library search path of
  Debian's musl loader of the wheel's machine (/etc/ld-musl-<arch>.path:
  Debian installs one per processor, and auditwheel stops at more than one):
  the libraries needed must be musl's C library alone, under its Alpine name,
  and the tag it finds consistent must be of the wheel's machine and no older
  than the wheel's. No musl is installed where auditwheel looks for one
  (/lib/libc.musl-*.so.1), so it judges against the newest musl policy it
  knows, musllinux_1_2; the older tag's claim rests on the import check of
  tests/hosts/shared_object (check_musl_imports.sh);
- delocate, on each macOS wheel: its listing of the libraries' processors
  (lipo -info, answered by llvm-lipo-14) must be the tag's, and the platform
  tag it computes from the libraries' minimum macOS per slice must be the
  wheel's. delocate-listdeps runs Apple's otool, which no Linux tool
  replaces (llvm-otool-14 lacks -m): the libraries each one loads are read by
  tests/files/macos/dylib_file.py instead.

Each check prints its number and what the tool said; exits 1 when any failed.
"""
import os
import re
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

from delocate.delocating import _calculate_minimum_wheel_name, _get_macos_min_version
from delocate.tools import get_archs

LIPO = "llvm-lipo-14"
UNIVERSAL2 = frozenset({"x86_64", "arm64"})
MACOS_TAG = re.compile(r"-macosx_\d+_\d+_(\w+)\.whl$")
MANYLINUX_TAG = re.compile(r"-(manylinux_\d+_\d+_\w+)[.-]")
MUSLLINUX_TAG = re.compile(r"-musllinux_(\d+)_(\d+)_(\w+)[.-]")
# The name of musl's loader (and of its search path file) per wheel machine.
MUSL_LOADER_ARCH = {"x86_64": "x86_64", "aarch64": "aarch64", "armv7l": "armhf"}
BIN = os.path.dirname(sys.executable)


class Checks:
    def __init__(self):
        self.total = 0
        self.failed = 0

    def report(self, passed, name, seen):
        self.total += 1
        self.failed += not passed
        print(f"  [{self.total}] {'ok     ' if passed else 'FAILED '} {name}: {seen}")


def tool(*command, env=None):
    completed = subprocess.run(command, capture_output=True, text=True, env=env, check=False)
    return completed.returncode, (completed.stdout + completed.stderr).strip()


def twine(checks, wheel):
    status, output = tool(os.path.join(BIN, "twine"), "--no-color", "check", "--strict", wheel)
    checks.report(status == 0 and "PASSED" in output, "twine check --strict", " ".join(output.split()))


def consistent_tag(output):
    # auditwheel wraps its sentences where the wheel's name makes them long.
    found = re.search(r'is\s+consistent\s+with\s+the\s+following\s+platform\s+tag:\s*"([^"]+)"', output)
    return found.group(1) if found else None


def auditwheel(checks, wheel, expected):
    status, output = tool(os.path.join(BIN, "auditwheel"), "show", wheel)
    found = consistent_tag(output)
    checks.report(status == 0 and found == expected,
                  f"auditwheel show: consistent tag (expected {expected})", found or output)


def auditwheel_musl(checks, wheel, major, minor, machine):
    search_path = Path(f"/etc/ld-musl-{MUSL_LOADER_ARCH.get(machine, machine)}.path")
    if not search_path.is_file():
        checks.report(False, "auditwheel show: the musl loader's search path", f"no {search_path} (Debian's musl)")
        return
    folders = ":".join(search_path.read_text(encoding="ascii").split())
    status, output = tool(os.path.join(BIN, "auditwheel"), "show", "--ldpaths", folders, wheel)
    found = consistent_tag(output) or ""
    tag = re.fullmatch(r"musllinux_(\d+)_(\d+)_(\w+)", found)
    newer = tag is not None and tag.group(3) == machine and (int(tag.group(1)), int(tag.group(2))) >= (major, minor)
    checks.report(status == 0 and newer,
                  f"auditwheel show --ldpaths {folders}: consistent tag (musllinux_{major}_{minor}_{machine} or newer)",
                  found or output)
    words = " ".join(output.split())
    needs = re.search(r"The (wheel requires no external shared libraries|following external shared libraries.*)", words)
    checks.report(needs is not None and needs.group(1).startswith("wheel requires no"),
                  "auditwheel show: no library needed beyond the policy's (musl's C library)",
                  needs.group(0) if needs else words)


def delocate(checks, wheel, machine, tools_folder):
    with tempfile.TemporaryDirectory() as unpacked:
        with zipfile.ZipFile(wheel) as archive:
            archive.extractall(unpacked)
        libraries = sorted(Path(unpacked).glob("**/*.dylib"))
        checks.report(len(libraries) == 1, "libraries in the wheel", [p.name for p in libraries])
        environment = dict(os.environ, PATH=f"{tools_folder}{os.pathsep}{os.environ['PATH']}")
        for library in libraries:
            old_path = os.environ["PATH"]
            os.environ["PATH"] = environment["PATH"]
            try:
                processors = get_archs(str(library))
            finally:
                os.environ["PATH"] = old_path
            expected = UNIVERSAL2 if machine == "universal2" else frozenset({machine})
            checks.report(processors == expected, f"delocate: processors of {library.name}", sorted(processors))
            minimums = {processor: str(version) for processor, version in _get_macos_min_version(library)}
            checks.report(bool(minimums), f"delocate: minimum macOS per slice of {library.name}", minimums)
        computed, _ = _calculate_minimum_wheel_name(os.path.basename(wheel), Path(unpacked), None)
        checks.report(computed == os.path.basename(wheel), "delocate: the tag the libraries justify", computed)


def link_lipo(tools_folder):
    """delocate asks for Apple's lipo by name; LLVM's answers -info the same way."""
    found = subprocess.run(["sh", "-c", f"command -v {LIPO}"], capture_output=True, text=True, check=True)
    os.symlink(found.stdout.strip(), os.path.join(tools_folder, "lipo"))


def check_wheel(checks, wheel, tools_folder):
    print(os.path.basename(wheel))
    twine(checks, wheel)
    manylinux = MANYLINUX_TAG.search(os.path.basename(wheel))
    if manylinux:
        auditwheel(checks, wheel, manylinux.group(1))
    musllinux = MUSLLINUX_TAG.search(os.path.basename(wheel))
    if musllinux:
        auditwheel_musl(checks, wheel, int(musllinux.group(1)), int(musllinux.group(2)), musllinux.group(3))
    macos = MACOS_TAG.search(os.path.basename(wheel))
    if macos:
        delocate(checks, wheel, macos.group(1), tools_folder)


def main(wheels):
    checks = Checks()
    with tempfile.TemporaryDirectory() as tools_folder:
        link_lipo(tools_folder)
        for wheel in wheels:
            check_wheel(checks, wheel, tools_folder)
    print(f"{checks.failed} tests failed out of {checks.total}")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
