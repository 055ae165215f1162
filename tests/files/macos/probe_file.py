#!/usr/bin/env python3
"""The macOS probe as a file, read with LIEF:

    probe_file.py PROBE PROCESSOR=MINIMUM...

Checked, on each slice of the universal file: the slices are exactly the
processors given; the file is an executable (MH_EXECUTE) with MH_PIE set; its
minimum macOS is the one given for the processor (the library's); it loads
libSystem only and binds nothing from another library; no segment may be both
writable and executable. The arm64 slice must carry the ad hoc signature
Zig's linker writes, identifier redivu-probe, every page hash matching the
page (recomputed here); the x86_64 slice must be unsigned, as the README's
System requirements and Hardening rows say (Zig signs Apple-silicon output
only): a signature appearing there fails too, so that those rows are changed
with it. Each check prints its number and what it saw; the exit status is 1
when any check failed.
"""
import sys

import dylib_file

SIGNATURE_IDENTIFIER = "redivu-probe"
# Which slices Zig's linker signs.
SIGNED = {"arm64": True, "x86_64": False}
MH_PIE = 0x200000


def check_slice(checks, processor, binary, slice_bytes, minimum):
    header = binary.header
    checks.equal(f"{processor}: file type", "EXECUTE", header.file_type.name)
    checks.none(f"{processor}: position independent (MH_PIE)",
                [] if header.flags & MH_PIE else [f"MH_PIE not set in header flags {header.flags:#x}"],
                f"header flags {header.flags:#x} include MH_PIE")
    checks.equal(f"{processor}: minimum macOS", minimum, dylib_file.minimum_macos(binary))
    dylib_file.check_system_library_only(checks, processor, binary)
    if SIGNED.get(processor, True):
        checks.none(f"{processor}: code signature (ad hoc, every page hash recomputed)",
                    *dylib_file.signature_findings(slice_bytes, binary, SIGNATURE_IDENTIFIER))
    else:
        checks.equal(f"{processor}: code signature (none: Zig signs Apple-silicon output only)", "unsigned",
                     "signed (LC_CODE_SIGNATURE)" if binary.has_code_signature else "unsigned")
    dylib_file.check_no_writable_and_executable_segment(checks, processor, binary)


def check_file(path, minimums):
    """Runs every check on the file; returns the Checks."""
    checks = dylib_file.Checks()
    for processor, binary, slice_bytes in dylib_file.read_slices(checks, path, minimums):
        check_slice(checks, processor, binary, slice_bytes, minimums[processor])
    return checks


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: probe_file.py PROBE PROCESSOR=MINIMUM...")
    path = argv[1]
    minimums = dict(pair.split("=", 1) for pair in argv[2:])
    print(f"{path}: expecting slices {', '.join(sorted(minimums))}")
    checks = check_file(path, minimums)
    print(f"{len(checks.failed)} of {checks.total} checks failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
