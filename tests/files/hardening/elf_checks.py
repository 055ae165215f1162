"""What an ELF file shows of each protection, read with Debian's tools:
hardening-check (devscripts) in its own words, readelf for the property
notes and program headers, the target's objdump for the stack probes."""
import re

from tools import run

# The objdump that reads each machine (binutils and its cross packages).
OBJDUMP = {
    "x86_64": ["objdump", "-d", "--no-show-raw-insn", "-M", "intel"],
    "aarch64": ["aarch64-linux-gnu-objdump", "-d", "--no-show-raw-insn"],
    "armhf": ["arm-linux-gnueabihf-objdump", "-d", "--no-show-raw-insn"],
    "riscv64": ["riscv64-linux-gnu-objdump", "-d", "--no-show-raw-insn"],
}
# Steps of the stack pointer, with the size each takes (a step by a register
# takes the constant last moved into it), and the stores that probe the page
# below the stack (GCC's stack clash probes: on x86-64 and aarch64 a store
# after each page-sized step, on armhf a store through ip before the step, on
# riscv64 a store of zero at the new stack pointer; Clang's, in the musl files:
# a zero stored by mov on x86-64, and on aarch64 a store of xzr that may step
# the stack pointer on by itself). On riscv64 the stack
# grows by adding a negative size; a register is loaded with lui (the upper
# 20 bits) and li, and adjusted by an add of an immediate.
STACK_STEP = {
    "x86_64": r"\bsub\s+rsp,(?P<immediate>0x[0-9a-f]+)$",
    "aarch64": r"\bsub\s+sp, sp, (#(?P<immediate>0x[0-9a-f]+)(?P<page>, lsl #12)?|(?P<register>x\d+))$",
    "armhf": r"\bsub(\.w)?\s+sp, (sp, )?(#(?P<immediate>\d+)|(?P<register>r\d+|ip))\b",
    "riscv64": r"\b(?P<operation>add|sub)\s+sp,sp,((?P<immediate>-?\d+)|(?P<register>[a-z]+\d*))$",
}
REGISTER_CONSTANT = {
    "aarch64": r"\bmov\s+(?P<register>x\d+), #(?P<immediate>0x[0-9a-f]+)",
    "armhf": r"\bmovw?(\.w)?\s+(?P<register>r\d+|ip), #(?P<immediate>\d+)",
    "riscv64": r"\b(?P<operation>lui|li)\s+(?P<register>[a-z]+\d*),(?P<immediate>-?(0x[0-9a-f]+|\d+))$",
}
REGISTER_ADJUSTMENT = {
    "riscv64": r"\badd\s+(?P<register>[a-z]+\d*),(?P=register),(?P<immediate>-?\d+)$",
}
STACK_PROBE = {
    "x86_64": r"\b(or|mov)\s+QWORD PTR \[rsp(\+0x[0-9a-f]+)?\],0x0$",
    "aarch64": r"\bstr\s+xzr, \[sp(, #\d+)?\](, #-?\d+)?$",
    "armhf": r"\bstr(\.w)?\s+r0, \[ip(, #\d+)?\]",
    "riscv64": r"\bsd\s+zero,\d+\(sp\)$",
}
PAGE = 4096
# Processors whose stack protector reads a global guard variable (x86-64 reads
# the thread block's).
GLOBAL_GUARD_MACHINES = ("aarch64", "armhf")
PROBE_WINDOW = 8  # lines before and after a step where its probe may be


def constant_of(found) -> int:
    """The value a constant load puts in its register (riscv64's lui loads
    its 20 bits into bits 31..12, sign-extended from bit 31)."""
    value = int(found.group("immediate"), 0)
    if found.groupdict().get("operation") == "lui":
        value = ((value << 12) ^ 1 << 31) - (1 << 31)
    return value


def unprobed_page_steps(machine: str, disassembly: str):
    """The steps of the stack pointer by a page or more, and those of them
    with no probe near them."""
    lines = disassembly.splitlines()
    constants = {}
    steps, unprobed = 0, []
    for index, line in enumerate(lines):
        if line.endswith(">:"):  # a function starts: no register holds a known constant
            constants = {}
        constant = re.search(REGISTER_CONSTANT.get(machine, r"(?!)"), line)
        adjustment = re.search(REGISTER_ADJUSTMENT.get(machine, r"(?!)"), line)
        if constant:
            constants[constant.group("register")] = constant_of(constant)
        elif adjustment and adjustment.group("register") in constants:
            constants[adjustment.group("register")] += int(adjustment.group("immediate"), 0)
        else:
            # Any other instruction that writes a register forgets its constant
            # (on aarch64 a write of wN writes xN).
            written = re.search(r"^\s*[0-9a-f]+:\s+[a-z.]+\s+([a-z]+\d*)\b", line)
            if written:
                constants.pop(re.sub(r"^w(\d+)$", r"x\1", written.group(1)), None)
        step = re.search(STACK_STEP[machine], line)
        if not step:
            continue
        found = step.groupdict()
        if found.get("immediate"):
            size = int(found["immediate"], 0) << (12 if found.get("page") else 0)
        else:
            size = constants.get(found.get("register"), 0)  # a size known only at run time counts as 0
        if found.get("operation") == "add":  # riscv64: the stack grows by a negative addend
            size = -size
        if not PAGE <= size < 1 << 31:  # smaller, or a negative immediate (the stack given back)
            continue
        steps += 1
        window = lines[max(0, index - PROBE_WINDOW) : index + PROBE_WINDOW + 1]
        if not any(re.search(STACK_PROBE[machine], near) for near in window):
            unprobed.append(line.strip())
    return steps, unprobed


# The control-flow marks every object must carry for the file to have them.
CONTROL_FLOW_NOTE = {
    "x86_64": "x86 feature: IBT, SHSTK",
    "aarch64": "AArch64 feature: BTI, PAC",
}


def machine_of(path: str) -> str:
    header = run("readelf", "-hW", path)
    kind = re.search(r"Machine:\s+(.*)", header).group(1)
    if "X86-64" in kind:
        return "x86_64"
    if "AArch64" in kind:
        return "aarch64"
    if kind.strip() == "ARM":
        return "armhf"
    if "RISC-V" in kind:
        return "riscv64"
    raise SystemExit(f"{path}: machine {kind} has no checks here")


class ElfFile:
    def __init__(self, path: str):
        self.path = path
        self.machine = machine_of(path)
        self._hardening_check = None

    def hardening_check_line(self, name: str) -> str:
        """hardening-check's own line for one protection, e.g.
        'Stack protected: yes'."""
        if self._hardening_check is None:
            self._hardening_check = run("hardening-check", self.path)
        found = re.search(rf"^ {re.escape(name)}: (.*)$", self._hardening_check, re.M)
        return f"{name}: {found.group(1)}" if found else f"{name}: (not in hardening-check's output)"

    def _said_yes(self, name: str):
        line = self.hardening_check_line(name)
        return line.split(": ", 1)[1].startswith("yes"), f"hardening-check: {line}"

    def stack_protector(self):
        said_yes, words = self._said_yes("Stack protected")
        if self.machine not in GLOBAL_GUARD_MACHINES:
            return said_yes, words
        # The guard is a variable here: it must be the C library's (set from
        # the kernel's AT_RANDOM), imported, not one linked into the file.
        symbols = run("readelf", "--dyn-syms", "-W", self.path)
        imported = re.search(r"\bUND __stack_chk_guard\b", symbols) is not None
        return said_yes and imported, f"{words}; __stack_chk_guard {'imported' if imported else 'not imported'}"

    def fortified_calls(self):
        return self._said_yes("Fortify Source functions")

    def stack_clash_probes(self):
        steps, unprobed = unprobed_page_steps(self.machine, run(*OBJDUMP[self.machine], self.path))
        words = self.hardening_check_line("Stack clash protection")
        found = f"{steps} steps of the stack pointer by 4 KiB or more, {len(unprobed)} without a probe"
        if unprobed:
            found += f" (first: {unprobed[0]})"
        return not unprobed, f"{OBJDUMP[self.machine][0]}: {found}; hardening-check: {words}"

    def control_flow_marks(self):
        notes = run("readelf", "-nW", self.path)
        properties = re.findall(r"Properties: (.*)", notes)
        wanted = CONTROL_FLOW_NOTE.get(self.machine)
        has = wanted is not None and any(wanted in line for line in properties)
        return has, f"readelf -n: {'; '.join(properties) or 'no property note'}"

    def relro_and_immediate_binding(self):
        relro, relro_words = self._said_yes("Read-only relocations")
        now, now_words = self._said_yes("Immediate binding")
        return relro and now, f"{relro_words}; {now_words.split(': ', 1)[1]}"

    def non_executable_stack(self):
        headers = run("readelf", "-lW", self.path)
        stack = next((line.split() for line in headers.splitlines() if line.split()[:1] == ["GNU_STACK"]), None)
        if stack is None:
            return False, "readelf -l: no GNU_STACK header (the stack is executable)"
        flags = "".join(stack[6:-1])  # between the memory size and the alignment
        return "E" not in flags, f"readelf -l: GNU_STACK flags {flags}"

    def position_independent(self):
        return self._said_yes("Position Independent Executable")


CHECKS = {
    "stack protector": ElfFile.stack_protector,
    "fortified calls": ElfFile.fortified_calls,
    "stack clash probes": ElfFile.stack_clash_probes,
    "control-flow marks": ElfFile.control_flow_marks,
    "relro, immediate binding": ElfFile.relro_and_immediate_binding,
    "non-executable stack": ElfFile.non_executable_stack,
    "position independent": ElfFile.position_independent,
}
