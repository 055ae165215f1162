#!/usr/bin/env python3
"""Holds every shipped file to its row of the hardening tables (docs/hardening.md).

    check_hardening.py TABLES DIST FILE     one row: every cell against the file
    check_hardening.py TABLES DIST --rows   every shipped file in DIST has a row

Each cell prints its row's index, the column, what the table says and what
the file shows, in the words of the tool that read it. A "yes" the file does
not show fails, and so does a "no" it does show (the table would be out of
date); "n/a" is not checked. Exit status 77 (skipped) when LIEF is missing.
"""
import os
import re
import subprocess
import sys

from readme_table import read_rows

SKIPPED = 77
# The files a build puts into dist/ that run: libraries and probes.
SHIPPED = re.compile(r"(\.dll|\.exe|\.dylib|\.so\.\d+\.\d+\.\d+|/redivu-probe)$")


def shipped_files(dist: str) -> list:
    found = []
    for folder, _, names in os.walk(dist):
        for name in names:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, dist)
            if not os.path.islink(path) and SHIPPED.search("/" + relative):
                found.append(relative)
    return sorted(found)


def check_rows_cover(rows, dist: str) -> int:
    listed = {row.file for row in rows}
    missing = [name for name in shipped_files(dist) if name not in listed]
    for index, name in enumerate(shipped_files(dist)):
        print(f"[{index}] {name}: {'no row in the table' if name in missing else 'has a row'}")
    return 1 if missing else 0


def zig_ready() -> bool:
    """Whether the macOS and musl files can be built here (./test.sh builds them then)."""
    script = os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools", "zig-ready.sh")
    return subprocess.run([script], capture_output=True, check=False).returncode == 0


def checker_for(path: str):
    with open(path, "rb") as file:
        magic = file.read(4)
    if magic == b"\x7fELF":
        import elf_checks

        return elf_checks.ElfFile(path), elf_checks.CHECKS, {}
    if magic[:2] == b"MZ":
        import pe_checks

        return pe_checks.PeFile(path), pe_checks.CHECKS, pe_checks.CELL_CHECKS
    import macho_checks

    return macho_checks.MachOFile(path), macho_checks.CHECKS, {}


def check_row(rows, dist: str, name: str) -> int:
    index, row = next(((i, r) for i, r in enumerate(rows) if r.file == name), (None, None))
    if row is None:
        print(f"{name}: no row in the hardening tables")
        return 1
    path = os.path.join(dist, name)
    if not os.path.exists(path):
        if name.startswith(("macos/", "linux-musl-")) and not zig_ready():
            print(f"SKIPPED: {name} not built: Zig's toolchain (PyPI) is not installed here (tools/zig-ready.sh)")
            return SKIPPED
        print(f"[{index}] {name}: not built ({path} is missing)")
        return 1
    subject, checks, cell_checks = checker_for(path)
    failures = 0
    for cell in row.cells:
        if cell.verdict == "n/a":
            print(f"[{index}] {name} | {cell.column}: n/a")
            continue
        if cell.column in cell_checks:
            has, words = cell_checks[cell.column](subject, cell.text)
        elif cell.column in checks:
            has, words = checks[cell.column](subject)
        else:
            print(f"[{index}] {name} | {cell.column}: no check for this column")
            failures += 1
            continue
        agrees = has == (cell.verdict == "yes")
        failures += not agrees
        print(f"[{index}] {name} | {cell.column}: table says {cell.verdict}, file {'has' if has else 'has not'}"
              f" -> {'ok' if agrees else 'FAIL'}: {words}")
    print(f"{name}: {len(row.cells)} cells, {failures} disagree with the table")
    return 1 if failures else 0


def main() -> int:
    try:
        import lief  # noqa: F401  (read by pe_checks and macho_checks)
    except ImportError:
        print("SKIPPED: LIEF (PyPI, tools/python-requirements.txt) is not installed in .venv/: tools/setup-python.sh")
        return SKIPPED
    readme, dist, what = sys.argv[1:4]
    rows = read_rows(readme)
    if what == "--rows":
        return check_rows_cover(rows, dist)
    return check_row(rows, dist, what)


if __name__ == "__main__":
    sys.exit(main())
