"""What a PE file shows of each protection: its header flags, section flags,
load configuration and imports read with LIEF, and its code read with the
target's objdump (binutils-mingw-w64, llvm 14 for ARM64)."""
import fnmatch
import re

import lief

from tools import run

NO_SEH = 0x0400
DYNAMIC_BASE = 0x0040
HIGH_ENTROPY_VA = 0x0020
NX_COMPAT = 0x0100
GUARD_CF = 0x4000
SECTION_WRITABLE = 0x80000000
GUARD_CF_INSTRUMENTED = 0x100
GUARD_CF_FUNCTION_TABLE_PRESENT = 0x400
CET_COMPAT = 0x1
# The cookies the loader replaces with a random value when it maps a file.
DEFAULT_COOKIE = {4: 0xBB40E64E, 8: 0x00002B992DDFA232}
# The load configuration's size on x86, as Windows XP requires it.
X86_LOAD_CONFIG_DIRECTORY_SIZE = 64

OBJDUMP = {
    "I386": ["i686-w64-mingw32-objdump", "-d", "-M", "intel"],
    "AMD64": ["x86_64-w64-mingw32-objdump", "-d", "-M", "intel"],
    "ARM64": ["llvm-objdump-14", "-d"],
}
# The stack protector's failure (exports/windows/stack_cookie.cpp): the
# fast-fail code 2 (a stack cookie check) into its register, then the
# fast-fail instruction.
FAST_FAIL = {
    "I386": (r"mov\s+ecx,0x2$", r"int\s+0x29$"),
    "AMD64": (r"mov\s+ecx,0x2$", r"int\s+0x29$"),
    "ARM64": (r"mov\s+x0, #2$", r"brk\s+#0xf003$"),
}
CALL = {"I386": r"\b(call|j[a-z]+)\s+0x{address}\b", "AMD64": r"\b(call|j[a-z]+)\s+0x{address}\b",
        "ARM64": r"\bb(l|\.[a-z]+)?\s+0x{address}\b"}


class PeFile:
    def __init__(self, path: str):
        self.path = path
        self.binary = lief.PE.parse(path)
        if self.binary is None:
            raise SystemExit(f"{path}: LIEF cannot read it as a PE file")
        self.machine = str(self.binary.header.machine).rsplit(".", 1)[-1]
        self.word = 8 if self.binary.optional_header.magic == lief.PE.PE_TYPE.PE32_PLUS else 4
        self._disassembly = None

    def disassembly(self) -> str:
        if self._disassembly is None:
            self._disassembly = run(*OBJDUMP[self.machine], self.path)
        return self._disassembly

    def _flag(self, flag: int, name: str):
        flags = self.binary.optional_header.dll_characteristics
        return bool(flags & flag), f"DllCharacteristics {flags:#06x}: {name} {'set' if flags & flag else 'not set'}"

    def _section_at(self, rva: int):
        return next((s for s in self.binary.sections if s.virtual_address <= rva < s.virtual_address + max(s.virtual_size, s.size)), None)

    def _read_only(self, section, what: str):
        if section is None:
            return False, f"no section holds {what}"
        writable = section.characteristics & SECTION_WRITABLE
        return not writable, f"{what} in {section.name}, characteristics {section.characteristics:#010x} ({'writable' if writable else 'read-only'})"

    def no_seh(self):
        has, words = self._flag(NO_SEH, "NO_SEH")
        # A handler is registered by writing the exception list's head, fs:[0].
        handler_uses = [line.strip() for line in self.disassembly().splitlines() if re.search(r"fs:(0x0\b|\[0\]|\[0x0\])", line)]
        words += f"; accesses of fs:0, where a handler would be registered: {len(handler_uses)}"
        return has and not handler_uses, words

    def dynamic_base(self):
        return self._flag(DYNAMIC_BASE, "DYNAMIC_BASE")

    def high_entropy_va(self):
        return self._flag(HIGH_ENTROPY_VA, "HIGH_ENTROPY_VA")

    def nx_compat(self):
        return self._flag(NX_COMPAT, "NX_COMPAT")

    def read_only_resources(self):
        directory = self.binary.data_directories[2]  # resources
        if directory.size == 0:
            return False, "no resources"
        return self._read_only(self._section_at(directory.rva), "the resources")

    def read_only_imports(self):
        imports, table = self.binary.data_directories[1], self.binary.data_directories[12]
        import_ok, import_words = self._read_only(self._section_at(imports.rva), "the import directory")
        table_ok, table_words = self._read_only(self._section_at(table.rva), "the import address table")
        return import_ok and table_ok, f"{import_words}; {table_words}"

    def stack_cookie(self):
        directory = self.binary.data_directories[10]
        config = self.binary.load_configuration
        if directory.size == 0 or config is None:
            return False, "no load configuration"
        findings = [f"load configuration: directory size {directory.size}, structure size {config.size:#x}"]
        ok = True
        expected_directory = config.size if self.word == 8 else X86_LOAD_CONFIG_DIRECTORY_SIZE
        if directory.size != expected_directory:
            ok = False
            findings.append(f"directory size should be {expected_directory}")
        cookie = config.security_cookie
        section = self._section_at(cookie - self.binary.optional_header.imagebase) if cookie else None
        if section is None:
            return False, "; ".join(findings + [f"SecurityCookie {cookie:#x} lies in no section"])
        value = int.from_bytes(bytes(self.binary.get_content_from_virtual_address(cookie, self.word)), "little")
        writable = bool(section.characteristics & SECTION_WRITABLE)
        findings.append(f"SecurityCookie {cookie:#x} in {section.name} ({'writable' if writable else 'read-only'}), "
                        f"holding {value:#x}")
        if not writable or value != DEFAULT_COOKIE[self.word]:
            ok = False
            findings.append(f"the loader replaces only {DEFAULT_COOKIE[self.word]:#x} and must be able to write it")
        callers = self._calls_of_fast_fail()
        findings.append(f"calls of the cookie check's failure: {callers}")
        return ok and callers > 0, "; ".join(findings)

    def _calls_of_fast_fail(self) -> int:
        lines = self.disassembly().splitlines()
        first, second = FAST_FAIL[self.machine]
        for index, line in enumerate(lines[:-1]):
            if re.search(first, line) and re.search(second, lines[index + 1]):
                address = line.strip().split(":")[0].lstrip("0") or "0"
                pattern = CALL[self.machine].format(address=address)
                return sum(1 for other in lines if re.search(pattern, other))
        return 0

    def control_flow_guard(self):
        has, words = self._flag(GUARD_CF, "GUARD_CF")
        config = self.binary.load_configuration
        if config is None:
            return False, words + "; no load configuration"
        flags = config.guard_flags or 0
        instrumented = bool(flags & GUARD_CF_INSTRUMENTED) and bool(flags & GUARD_CF_FUNCTION_TABLE_PRESENT)
        count = config.guard_cf_function_count or 0
        check = config.guard_cf_check_function_pointer or 0
        words += f"; GuardFlags {flags:#x}, {count} functions in the table, check function pointer {check:#x}"
        return has and instrumented and count > 0 and check != 0, words

    def cet_compatible(self):
        for entry in self.binary.debug:
            if isinstance(entry, lief.PE.ExDllCharacteristics):
                flags = int(entry.ex_characteristics)
                return bool(flags & CET_COMPAT), f"extended DLL characteristics {flags:#x}"
        return False, "no extended DLL characteristics in the debug directory"

    def imported_dlls(self) -> list:
        return sorted(entry.name.lower() for entry in self.binary.imports)


def imports_check(pe: PeFile, cell_text: str):
    """The DLLs the cell names in backticks, exactly; a name with * stands for
    a family of DLLs (the Universal C Runtime's api-ms-win-crt-*), of which
    the file may import any."""
    names = [name.lower() for name in re.findall(r"`([A-Za-z0-9_*.-]+)`", cell_text)]
    families = [name + ".dll" for name in names if "*" in name]
    wanted = sorted(name + ".dll" for name in names if "*" not in name)
    actual = pe.imported_dlls()
    named = sorted(dll for dll in actual if not any(fnmatch.fnmatch(dll, family) for family in families))
    functions = "; ".join(f"{entry.name.lower()}: {', '.join(e.name for e in entry.entries)}" for entry in pe.binary.imports)
    return wanted == named, f"imports {functions}"


CHECKS = {
    "no_seh": PeFile.no_seh,
    "dynamic_base": PeFile.dynamic_base,
    "high_entropy_va": PeFile.high_entropy_va,
    "nx_compat": PeFile.nx_compat,
    "read-only resources": PeFile.read_only_resources,
    "read-only imports": PeFile.read_only_imports,
    "stack cookie": PeFile.stack_cookie,
    "control flow guard": PeFile.control_flow_guard,
    "cet shadow stack compatible": PeFile.cet_compatible,
}
# Columns whose check needs the cell's own text.
CELL_CHECKS = {"imports only": imports_check}
