#!/usr/bin/env python3
"""The stack clash reading of riscv64 code (elf_checks.unprobed_page_steps)
on disassembly as riscv64-linux-gnu-objdump prints it: each case a function's
lines, the steps of a page or more it must count and how many of them lack a
probe. Debian 12's GCC makes no probes on RISC-V, so the shipped files show
only the unprobed kind; the probed ones are the sequence GCC's stack clash
protection emits on the other processors, written for riscv64."""
import unittest

from elf_checks import unprobed_page_steps

HEADER = "0000000000004cb4 <f>:"

# (what, instruction lines after the function's label, steps, unprobed)
CASES = [
    ("4 KiB by a register lui loaded, no probe (the Caps Lock read)",
     ["add\tsp,sp,-416", "lui\tt0,0xfffff", "sd\tra,408(sp)", "add\tsp,sp,t0", "add\ta3,a3,sp"], 1, 1),
    ("4 KiB, then a store of zero at the new stack pointer",
     ["lui\tt0,0xfffff", "add\tsp,sp,t0", "sd\tzero,0(sp)"], 1, 0),
    ("the probe at an offset above the new stack pointer",
     ["li\tt0,-4096", "add\tsp,sp,t0", "sd\tzero,1024(sp)"], 1, 0),
    ("lui and an add of an immediate: 4096 + 416 bytes",
     ["lui\tt0,0xfffff", "add\tt0,t0,-416", "add\tsp,sp,t0", "ld\ta0,0(a1)"], 1, 1),
    ("a positive size subtracted", ["li\tt1,8192", "sub\tsp,sp,t1"], 1, 1),
    ("the frame given back: a positive addend", ["lui\tt0,0x1", "add\tsp,sp,t0"], 0, 0),
    ("an immediate step, under a page by its encoding", ["add\tsp,sp,-2032"], 0, 0),
    ("a register overwritten after its load: size unknown, not counted",
     ["lui\tt0,0xfffff", "mv\tt0,a0", "add\tsp,sp,t0"], 0, 0),
    ("a store of another register is no probe",
     ["lui\tt0,0xfffff", "add\tsp,sp,t0", "sd\ta0,0(sp)"], 1, 1),
    ("a constant from the function before does not carry over",
     ["lui\tt0,0xfffff", "ret", "", "0000000000004d00 <g>:", "add\tsp,sp,t0"], 0, 0),
]


def disassembly(lines):
    text = [HEADER]
    for index, line in enumerate(lines):
        text.append(line if not line or line.endswith(">:") else f"    {0x4cb4 + 2 * index:x}:\t{line}")
    return "\n".join(text)


class Riscv64StackSteps(unittest.TestCase):
    def test_cases(self):
        for what, lines, steps, unprobed in CASES:
            with self.subTest(what):
                found_steps, found_unprobed = unprobed_page_steps("riscv64", disassembly(lines))
                self.assertEqual((found_steps, len(found_unprobed)), (steps, unprobed))


if __name__ == "__main__":
    unittest.main()
