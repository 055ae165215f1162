#!/usr/bin/env python3
"""No instruction of the arm64 slice names x18, the register Apple reserves
for the system (a value the kernel may change at any time on Apple silicon):

    reserved_register.py FILE            the check, on a universal or thin file
    reserved_register.py --fault FILE    the same check on a copy whose first
                                         instruction is made `mov x18, #0`,
                                         which it must report

The emulated host compares x18 before and after every export; this reads
every instruction of the slice, reached by the tables or not. Disassembly by
llvm-objdump-14, with the instruction set of the M1 (the slice is built for
it: ARMv8.5-A covers its atomics), so no instruction shows as unknown.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

OBJDUMP = "llvm-objdump-14"
LIPO = "llvm-lipo-14"
INSTRUCTION_SET = "+v8.5a"
# An instruction line: address, four bytes, mnemonic and operands.
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\s+(?:[0-9a-f]{2}\s){4}\s*(\S.*)$")
RESERVED = re.compile(r"\b[xw]18\b")
UNKNOWN = "<unknown>"
# mov x18, #0 (movz x18, #0), little-endian.
WRITES_RESERVED = bytes.fromhex("120080d2")


def instructions(path):
    """(address, text) of every instruction of the arm64 slice's code sections."""
    listing = subprocess.run([OBJDUMP, "-d", "--arch=arm64", f"--mattr={INSTRUCTION_SET}", path], check=True, capture_output=True, text=True).stdout
    found = []
    for line in listing.splitlines():
        match = INSTRUCTION.match(line)
        if match:
            found.append((int(match.group(1), 16), match.group(2).strip()))
    return found


def findings(path):
    listed = instructions(path)
    if not listed:
        return len(listed), ["no arm64 instruction found"]
    bad = [f"{address:#x}: {text}" for address, text in listed if RESERVED.search(text) or UNKNOWN in text]
    return len(listed), bad


def check(path):
    count, bad = findings(path)
    if bad:
        print(f"FAILED  {path}: {len(bad)} of {count} arm64 instructions name x18 or are unknown:")
        for line in bad[:20]:
            print(f"        {line}")
        return 1
    print(f"ok      {path}: none of the {count} arm64 instructions names x18 or w18")
    return 0


def fault(path):
    """The check must report a copy whose first instruction writes x18."""
    with tempfile.TemporaryDirectory() as folder:
        thin = os.path.join(folder, "arm64")
        subprocess.run([LIPO, path, "-thin", "arm64", "-output", thin], check=True)
        # A thin library's __TEXT starts at file offset 0 and address 0: the
        # first instruction's address is its offset in the file.
        first_address = instructions(thin)[0][0]
        with open(thin, "r+b") as file:
            file.seek(first_address)
            file.write(WRITES_RESERVED)
        print(f"fault: `mov x18, #0` written at {first_address:#x} of a copy of the arm64 slice")
        if check(thin) == 0:
            print("FAILED  the check did not report it")
            return 1
    print("ok      the check reported it")
    return 0


def main(argv):
    if len(argv) == 2:
        return check(argv[1])
    if len(argv) == 3 and argv[1] == "--fault":
        return fault(argv[2])
    sys.exit("usage: reserved_register.py [--fault] FILE")


if __name__ == "__main__":
    if shutil.which(OBJDUMP) is None:
        sys.exit(f"{OBJDUMP} not found")
    sys.exit(main(sys.argv))
