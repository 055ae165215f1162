#!/usr/bin/env python3
"""Each protection the tables claim, put out by hand in a copy of the shipped
file, must be caught by the check of its column:

    faults.py DIST

A row names the file, what is done to the copy and the column whose check must
then fail; the untouched file must pass the same check, so a check that cannot
fail fails here. Flags left off at compile time and marks dropped by one
object are in docs/testing.md ("Hardening"), with the runs that showed them
caught.
"""
import os
import shutil
import struct
import sys
import tempfile

try:
    import pe_checks
except ImportError:
    print("SKIPPED: LIEF (PyPI, tools/python-requirements.txt) is not installed in .venv/: tools/setup-python.sh")
    sys.exit(77)
import elf_checks
import macho_checks
from readme_table import read_rows

# The tables whose cells some checks read (the imports a file may have).
TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "docs", "hardening.md")


def versioned_library(target):
    """The row of `target`'s versioned shared object (its name carries the
    project's version)."""
    return next(row.file for row in read_rows(TABLES) if row.file.startswith(f"{target}/libredivu_syst_Kv.so."))


LINUX_X86_64_LIBRARY = versioned_library("linux-x86_64")
LINUX_AARCH64_LIBRARY = versioned_library("linux-aarch64")



# --- changes made to a copy -------------------------------------------------

def pe_offsets(data: bytes):
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    wide = struct.unpack_from("<H", data, optional)[0] == 0x20B
    return optional, wide, count, optional + optional_size


def set_section_writable(name: str):
    def change(data: bytearray):
        optional, _, count, sections = pe_offsets(data)
        for index in range(count):
            header = sections + 40 * index
            if data[header : header + 8].rstrip(b"\0").decode() == name:
                flags = struct.unpack_from("<I", data, header + 36)[0]
                struct.pack_into("<I", data, header + 36, flags | pe_checks.SECTION_WRITABLE)
                return
        raise SystemExit(f"no section {name}")
    return change


def clear_dll_characteristic(flag: int):
    def change(data: bytearray):
        optional, _, _, _ = pe_offsets(data)
        flags = struct.unpack_from("<H", data, optional + 70)[0]
        struct.pack_into("<H", data, optional + 70, flags & ~flag)
    return change


def drop_load_configuration(data: bytearray):
    optional, wide, _, _ = pe_offsets(data)
    struct.pack_into("<II", data, optional + (112 if wide else 96) + 8 * 10, 0, 0)


def drop_debug_directory(data: bytearray):
    optional, wide, _, _ = pe_offsets(data)
    struct.pack_into("<II", data, optional + (112 if wide else 96) + 8 * 6, 0, 0)


def change_cookie_value(data: bytearray):
    """The guard no longer holds the default cookie: the loader would leave it
    as it is, the same in every process."""
    binary = pe_checks.lief.PE.parse(bytes(data))
    cookie_rva = binary.load_configuration.security_cookie - binary.optional_header.imagebase
    offset = binary.rva_to_offset(cookie_rva)
    data[offset] ^= 0xFF


PT_GNU_STACK = 0x6474E551
PT_GNU_RELRO = 0x6474E552
PT_GNU_PROPERTY = 0x6474E553


def program_header(data: bytearray, segment_type: int):
    """The file offset of the ELF file's program header of that type, and
    whether the file is 64-bit."""
    wide = data[4] == 2
    phoff = struct.unpack_from("<Q" if wide else "<I", data, 32 if wide else 28)[0]
    entry_size, count = struct.unpack_from("<HH", data, 54 if wide else 42)
    for index in range(count):
        header = phoff + index * entry_size
        if struct.unpack_from("<I", data, header)[0] == segment_type:
            return header, wide
    raise SystemExit(f"no program header of type {segment_type:#x}")


def make_stack_executable(data: bytearray):
    header, wide = program_header(data, PT_GNU_STACK)
    flags_at = header + (4 if wide else 24)
    struct.pack_into("<I", data, flags_at, struct.unpack_from("<I", data, flags_at)[0] | 1)  # PF_X


def drop_property_note(data: bytearray):
    """The property note renamed to another note type, as when one object
    without the marks makes the linker leave it out."""
    header, wide = program_header(data, PT_GNU_PROPERTY)
    offset = struct.unpack_from("<Q" if wide else "<I", data, header + (8 if wide else 4))[0]
    assert data[offset + 12 : offset + 16] == b"GNU\0"
    struct.pack_into("<I", data, offset + 8, 0x7FFF)  # no longer NT_GNU_PROPERTY_TYPE_0


def rename_imported_dll(old: str, new: str):
    """An imported DLL's name in the import directory made another DLL's, of
    the same length: the file would load NEW, which the cell does not list."""
    assert len(old) == len(new)

    def change(data: bytearray):
        optional, wide, _, _ = pe_offsets(data)
        directory_rva = struct.unpack_from("<I", data, optional + (112 if wide else 96) + 8 * 1)[0]
        offset_of = pe_checks.lief.PE.parse(bytes(data)).rva_to_offset
        descriptor = offset_of(directory_rva)
        while any(data[descriptor : descriptor + 20]):
            name = offset_of(struct.unpack_from("<I", data, descriptor + 12)[0])
            if data[name : name + len(old) + 1].lower() == old.lower().encode() + b"\0":
                data[name : name + len(new)] = new.encode()
                return
            descriptor += 20
        raise SystemExit(f"no import of {old}")
    return change


def rename_guard_import(data: bytearray):
    """The stack protector's guard no longer imported by that name: what a
    file shows that took a guard of its own (a runtime's fixed one) instead of
    the C library's, while still importing the failure routine."""
    name = b"\0__stack_chk_guard\0"
    at = data.find(name)
    if at < 0:
        raise SystemExit("no __stack_chk_guard in the file's strings")
    data[at + len(name) - 2] = ord("x")


def set_elf_type_executable(data: bytearray):
    """e_type ET_DYN made ET_EXEC: a program loaded at the address it was linked for."""
    assert struct.unpack_from("<H", data, 16)[0] == 3  # ET_DYN
    struct.pack_into("<H", data, 16, 2)  # ET_EXEC


def drop_relro(data: bytearray):
    """The PT_GNU_RELRO program header made PT_NULL: nothing is made read-only
    after relocation."""
    header, _ = program_header(data, PT_GNU_RELRO)
    struct.pack_into("<I", data, header, 0)  # PT_NULL


def macho_slices(data: bytes):
    """The offset of each slice of a universal file (big-endian fat header)."""
    magic, count = struct.unpack_from(">II", data, 0)
    assert magic == 0xCAFEBABE
    return [struct.unpack_from(">IIIII", data, 8 + 20 * index)[2] for index in range(count)]


def allow_stack_execution(data: bytearray):
    """MH_ALLOW_STACK_EXECUTION set in the first slice's header."""
    offset = macho_slices(data)[0]
    flags = struct.unpack_from("<I", data, offset + 24)[0]
    struct.pack_into("<I", data, offset + 24, flags | macho_checks.MH_ALLOW_STACK_EXECUTION)


def clear_pie(data: bytearray):
    """MH_PIE cleared in the first slice's header."""
    offset = macho_slices(data)[0]
    flags = struct.unpack_from("<I", data, offset + 24)[0]
    struct.pack_into("<I", data, offset + 24, flags & ~macho_checks.MH_PIE)


def signature_not_ad_hoc(data: bytearray):
    """The last slice's code directory no longer flagged ad hoc."""
    offset = macho_slices(data)[-1]
    binary = macho_checks.lief.MachO.parse(bytes(data)).at(len(macho_slices(data)) - 1)
    blob = offset + binary.code_signature.data_offset
    count = struct.unpack_from(">I", data, blob + 8)[0]
    for index in range(count):
        slot, directory = struct.unpack_from(">II", data, blob + 12 + 8 * index)
        if slot == macho_checks.CODE_DIRECTORY_SLOT:
            flags = struct.unpack_from(">I", data, blob + directory + 12)[0]
            struct.pack_into(">I", data, blob + directory + 12, flags & ~macho_checks.CS_ADHOC)
            return
    raise SystemExit("no code directory")


ROWS = [
    ("win32/redivu_syst_Kv.dll", "resources made writable", set_section_writable(".rsrc"), "read-only resources"),
    ("win64/redivu_syst_Kv.dll", "import section made writable", set_section_writable(".rdata"), "read-only imports"),
    ("win32/redivu-probe.exe", "import section made writable", set_section_writable(".rdata"), "read-only imports"),
    ("win32/redivu_syst_Kv.dll", "NO_SEH cleared", clear_dll_characteristic(pe_checks.NO_SEH), "no_seh"),
    ("win64/redivu_syst_Kv.dll", "HIGH_ENTROPY_VA cleared", clear_dll_characteristic(pe_checks.HIGH_ENTROPY_VA), "high_entropy_va"),
    ("win-arm64/redivu_syst_Kv.dll", "NX_COMPAT cleared", clear_dll_characteristic(pe_checks.NX_COMPAT), "nx_compat"),
    ("win32/redivu_syst_Kv.dll", "DYNAMIC_BASE cleared", clear_dll_characteristic(pe_checks.DYNAMIC_BASE), "dynamic_base"),
    ("win32/redivu_syst_Kv.dll", "load configuration directory emptied", drop_load_configuration, "stack cookie"),
    ("win64/redivu-probe.exe", "load configuration directory emptied", drop_load_configuration, "stack cookie"),
    ("win-arm64/redivu_syst_Kv.dll", "guard no longer the default cookie", change_cookie_value, "stack cookie"),
    ("win64/redivu_syst_Kv.dll", "guard no longer the default cookie", change_cookie_value, "stack cookie"),
    ("win-arm64/redivu_syst_Kv.dll", "GUARD_CF cleared", clear_dll_characteristic(pe_checks.GUARD_CF), "control flow guard"),
    ("win32/redivu_syst_Kv.dll", "GUARD_CF cleared", clear_dll_characteristic(pe_checks.GUARD_CF), "control flow guard"),
    ("win64/redivu-probe.exe", "GUARD_CF cleared", clear_dll_characteristic(pe_checks.GUARD_CF), "control flow guard"),
    ("win64/redivu_syst_Kv.dll", "debug directory emptied", drop_debug_directory, "cet shadow stack compatible"),
    ("win64/redivu-probe.exe", "debug directory emptied", drop_debug_directory, "cet shadow stack compatible"),
    ("macos/libredivu_syst_Kv.dylib", "x86_64 slice allows stack execution", allow_stack_execution,
     "no executable stack or heap"),
    ("macos/libredivu_syst_Kv.dylib", "arm64 slice's signature no longer ad hoc", signature_not_ad_hoc,
     "ad hoc signature on every slice"),
    ("win32/redivu_syst_Kv.dll", "WINMM.DLL imported as NTDLL.DLL", rename_imported_dll("winmm.dll", "ntdll.dll"),
     "imports only"),
    ("win64/redivu-probe.exe", "bcrypt.dll imported as ncrypt.dll", rename_imported_dll("bcrypt.dll", "ncrypt.dll"),
     "imports only"),
    ("macos/redivu-probe", "x86_64 slice's MH_PIE cleared", clear_pie, "position independent"),
    ("linux-musl-armhf/libredivu_syst_Kv.so.1.0.0", "guard import renamed", rename_guard_import, "stack protector"),
    ("linux-aarch64/redivu-probe", "guard import renamed", rename_guard_import, "stack protector"),
    ("linux-x86_64/redivu-probe", "e_type made ET_EXEC", set_elf_type_executable, "position independent"),
    ("linux-armhf/redivu-probe", "e_type made ET_EXEC", set_elf_type_executable, "position independent"),
    (LINUX_X86_64_LIBRARY, "PT_GNU_RELRO made PT_NULL", drop_relro, "relro, immediate binding"),
    ("linux-aarch64/redivu-probe", "PT_GNU_RELRO made PT_NULL", drop_relro, "relro, immediate binding"),
    (LINUX_X86_64_LIBRARY, "stack made executable", make_stack_executable, "non-executable stack"),
    ("linux-armhf/redivu-probe", "stack made executable", make_stack_executable, "non-executable stack"),
    (LINUX_X86_64_LIBRARY, "control-flow property note dropped", drop_property_note, "control-flow marks"),
    (LINUX_AARCH64_LIBRARY, "control-flow property note dropped", drop_property_note, "control-flow marks"),
    (versioned_library("linux-riscv64"), "PT_GNU_RELRO made PT_NULL", drop_relro, "relro, immediate binding"),
    ("linux-riscv64/redivu-probe", "stack made executable", make_stack_executable, "non-executable stack"),
    ("linux-riscv64/redivu-probe", "e_type made ET_EXEC", set_elf_type_executable, "position independent"),
]


def cell_text(name: str, column: str) -> str:
    """The hardening table's cell for the file and column, for the checks that read it."""
    row = next(row for row in read_rows(TABLES) if row.file == name)
    return next(cell.text for cell in row.cells if cell.column == column)


def check(path: str, name: str, column: str):
    with open(path, "rb") as file:
        magic = file.read(4)
    if magic == b"\x7fELF":
        return elf_checks.CHECKS[column](elf_checks.ElfFile(path))
    if magic[:2] == b"MZ":
        if column in pe_checks.CELL_CHECKS:
            return pe_checks.CELL_CHECKS[column](pe_checks.PeFile(path), cell_text(name, column))
        return pe_checks.CHECKS[column](pe_checks.PeFile(path))
    return macho_checks.CHECKS[column](macho_checks.MachOFile(path))


def main() -> int:
    dist = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for index, (name, what, change, column) in enumerate(ROWS):
            original = os.path.join(dist, name)
            if not os.path.exists(original) and name.startswith(("macos/", "linux-musl-")):
                print(f"[{index}] {name}, {what}: not built here (no Zig), not tried")
                continue
            copy = os.path.join(work, f"{index}-{os.path.basename(name)}")
            shutil.copyfile(original, copy)
            with open(copy, "rb") as file:
                data = bytearray(file.read())
            change(data)
            with open(copy, "wb") as file:
                file.write(data)
            before, _ = check(original, name, column)
            after, words = check(copy, name, column)
            caught = before and not after
            failures += not caught
            print(f"[{index}] {name}, {what}: '{column}' {'caught' if caught else 'NOT CAUGHT'}"
                  f" (shipped file passes: {before}; changed copy: {words})")
    print(f"{len(ROWS)} faults, {failures} not caught")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
