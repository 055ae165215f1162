#!/usr/bin/env python3
"""What a wheel of the Python module must be, read from its files:

    python3 tests/files/packaging/wheel_checks.py VERSION WHEEL...

prints each wheel's facts and problems and exits 1 when any has one. Checked:
the file name and the WHEEL file's tags agree; RECORD lists every entry once
with its right SHA-256 and size; METADATA names the project and VERSION; the
module is the source tree's. A platform wheel holds one library, under the
name the module looks for on that platform, and the library is honest to the
tag where no tool of the ecosystem says so: the hard-float ABI on armv7l, the
double-precision float ABI (lp64d) on riscv64, the
PE file's machine and optional-header kind on Windows; a Linux library needs
only libraries of the manylinux policy, less the C++ and GCC runtimes (the
machine and the glibc symbol versions against a manylinux tag are checked by
auditwheel, wheel_tools.py);
a DLL imports only the Windows system DLLs the README names; a macOS wheel's
library is a universal Mach-O file with the slices its tag names (what the
tag's version allows of each slice is delocate's to say: wheel_tools.py).
"""
import base64
import csv
import hashlib
import io
import os
import re
import struct
import subprocess
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
MODULE = os.path.join(ROOT, "bindings", "python", "redivu_syst_kv.py")

DISTRIBUTION = "redivu_syst_kv"
WHEEL_NAME = re.compile(
    r"^(?P<name>[^-]+)-(?P<version>[^-]+)-(?P<python>[^-]+)-(?P<abi>[^-]+)-(?P<platforms>[^-]+)\.whl$")
MANYLINUX = re.compile(r"^manylinux_(?P<major>\d+)_(?P<minor>\d+)_(?P<machine>\w+)$")
# The old names of PEP 599 and what they stand for.
MANYLINUX_ALIASES = {"manylinux2014": (2, 17)}
MUSLLINUX = re.compile(r"^musllinux_(?P<major>\d+)_(?P<minor>\d+)_(?P<machine>\w+)$")
LINUX_LIBRARY = "libredivu_syst_Kv.so"
WINDOWS_LIBRARY = "redivu_syst_Kv.dll"

# ELF machine of each manylinux processor: (e_machine, ELF class), and e_flags bits that must be set.
EM_X86_64, EM_AARCH64, EM_ARM, EM_RISCV = 62, 183, 40, 243
ELFCLASS32, ELFCLASS64 = 1, 2
EF_ARM_ABI_FLOAT_HARD = 0x400
EF_RISCV_FLOAT_ABI_DOUBLE = 0x4
ELF_MACHINES = {
    "x86_64": (EM_X86_64, ELFCLASS64, 0),
    "aarch64": (EM_AARCH64, ELFCLASS64, 0),
    "armv7l": (EM_ARM, ELFCLASS32, EF_ARM_ABI_FLOAT_HARD),
    "riscv64": (EM_RISCV, ELFCLASS64, EF_RISCV_FLOAT_ABI_DOUBLE),
}
# What those flags stand for, in a problem's words.
ELF_FLAG_MEANINGS = {"armv7l": "hard-float ABI", "riscv64": "double-precision float ABI, lp64d"}
# The libraries a manylinux2014 wheel may need (PEP 599), less the C++ and
# GCC runtimes, which the library links in: it needs only the C library.
MANYLINUX_LIBRARIES = {
    "libm.so.6", "libdl.so.2", "librt.so.1", "libc.so.6", "libnsl.so.1", "libutil.so.1", "libpthread.so.0",
    "libresolv.so.2", "libX11.so.6", "libXext.so.6", "libXrender.so.1", "libICE.so.6", "libSM.so.6", "libGL.so.1",
    "libgobject-2.0.so.0", "libgthread-2.0.so.0", "libglib-2.0.so.0",
}
# glibc's dynamic loader, which every dynamically linked process runs: on ARM
# it holds the stack protector's guard, so the library names it. auditwheel
# leaves it out of the policy check for the same reason.
DYNAMIC_LOADERS = {"x86_64": "ld-linux-x86-64.so.2", "aarch64": "ld-linux-aarch64.so.1", "armv7l": "ld-linux-armhf.so.3",
                   "riscv64": "ld-linux-riscv64-lp64d.so.1"}

# musl's C library under the name Alpine gives it (the musllinux policy's
# only library besides zlib, which the library does not need); musl's loader
# is the C library itself.
MUSL_LIBRARIES = {"x86_64": "libc.musl-x86_64.so.1", "aarch64": "libc.musl-aarch64.so.1",
                  "armv7l": "libc.musl-armv7.so.1"}

# PE machine and optional-header magic of each Windows tag.
PE32, PE32_PLUS = 0x10B, 0x20B
PE_MACHINES = {"win32": (0x14C, PE32), "win_amd64": (0x8664, PE32_PLUS), "win_arm64": (0xAA64, PE32_PLUS)}
IMAGE_FILE_DLL = 0x2000
WINDOWS_IMPORTS = {"kernel32.dll", "user32.dll", "winmm.dll", "msvcrt.dll"}

# macOS tags and the Mach-O processors each stands for (universal2: both Mac processors).
MACOS = re.compile(r"^macosx_(?P<major>\d+)_(?P<minor>\d+)_(?P<machine>\w+)$")
MACOS_LIBRARY = "libredivu_syst_Kv.dylib"
CPU_TYPE_X86_64, CPU_TYPE_ARM64 = 0x01000007, 0x0100000C
MACOS_PROCESSORS = {"universal2": [CPU_TYPE_X86_64, CPU_TYPE_ARM64], "x86_64": [CPU_TYPE_X86_64],
                    "arm64": [CPU_TYPE_ARM64]}
FAT_MAGIC = 0xCAFEBABE
MACHO_64_MAGIC = 0xFEEDFACF


def record_hash(data):
    return "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode("ascii")


def platform_kind(platforms):
    """'linux', 'windows', 'macos' or 'any' for a wheel's platform tags; None when they mix."""
    kinds = {"any" if p == "any" else "windows" if p in PE_MACHINES else "macos" if MACOS.match(p) else "linux"
             for p in platforms}
    return kinds.pop() if len(kinds) == 1 else None


def manylinux(platform):
    """(glibc major, minor, processor) of a manylinux tag, or None."""
    found = MANYLINUX.match(platform)
    if found:
        return int(found["major"]), int(found["minor"]), found["machine"]
    legacy, _, machine = platform.partition("_")
    if legacy in MANYLINUX_ALIASES:
        return MANYLINUX_ALIASES[legacy] + (machine,)
    return None


# --- ELF -------------------------------------------------------------------

def elf_problems(data, path, platform):
    """What auditwheel does not check: the float ABI of an armv7l or riscv64 library,
    and the project's own rule that the library needs the C library alone (the
    manylinux policy also allows the C++ and GCC runtimes; on ARM it also names
    glibc's dynamic loader, which holds the stack protector's guard there). The machine and the
    glibc symbol versions against the tag are auditwheel's (wheel_tools.py)."""
    musl = MUSLLINUX.match(platform)
    tag = manylinux(platform)
    if tag is None and musl is None:
        return [f"{platform} is not a manylinux or musllinux tag this check knows"]
    machine = musl["machine"] if musl else tag[2]
    if machine not in ELF_MACHINES:
        return [f"{platform}: no ELF machine known for {machine}"]
    if data[:4] != b"\x7fELF":
        return [f"the library is not an ELF file (starts {data[:4]!r})"]
    problems = []
    _, _, required_flags = ELF_MACHINES[machine]
    elf_class, byte_order = data[4], data[5]
    endian = "<" if byte_order == 1 else ">"
    (e_flags,) = struct.unpack_from(endian + "I", data, 36 if elf_class == ELFCLASS32 else 48)
    if e_flags & required_flags != required_flags:
        problems.append(f"ELF flags {e_flags:#x} lack {required_flags:#x} ({ELF_FLAG_MEANINGS[machine]})"
                        f" that {platform} wants")

    dynamic = subprocess.run(["readelf", "--dynamic", "--wide", path], check=True, capture_output=True,
                             text=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    if not needed:
        problems.append("no DT_NEEDED entry read (readelf output not understood?)")
    for library in needed:
        if musl:
            if library != MUSL_LIBRARIES[machine]:
                problems.append(f"needs {library}, not musl's C library alone ({MUSL_LIBRARIES[machine]})")
        elif library not in MANYLINUX_LIBRARIES and library != DYNAMIC_LOADERS[machine]:
            problems.append(f"needs {library}, outside the manylinux policy's libraries less the C++ runtime")
    return problems


def elf_facts(data, path):
    dynamic = subprocess.run(["readelf", "--dynamic", "--dyn-syms", "--wide", path], check=True,
                             capture_output=True, text=True).stdout
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic)
    versions = set(re.findall(r"@+GLIBC_([0-9.]+)", dynamic))
    newest = max(versions, key=lambda v: tuple(int(p) for p in v.split(".")), default="none")
    (e_machine,) = struct.unpack_from("<H", data, 18)
    return f"ELF machine {e_machine}, needs {' '.join(needed)}, newest symbol GLIBC_{newest}"


# --- PE --------------------------------------------------------------------

def pe_headers(data):
    """(machine, characteristics, optional magic, sections, data directories) or a str saying what is wrong."""
    if data[:2] != b"MZ":
        return "not a PE file (no MZ)"
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe_offset:pe_offset + 4] != b"PE\0\0":
        return "not a PE file (no PE signature)"
    machine, section_count, _, _, _, optional_size, characteristics = struct.unpack_from("<HHIIIHH", data,
                                                                                        pe_offset + 4)
    optional = pe_offset + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    directories_at = optional + (96 if magic == PE32 else 112)
    (directory_count,) = struct.unpack_from("<I", data, directories_at - 4)
    directories = [struct.unpack_from("<II", data, directories_at + 8 * i) for i in range(directory_count)]
    sections = []
    for i in range(section_count):
        at = optional + optional_size + 40 * i
        virtual_size, virtual_address, raw_size, raw_offset = struct.unpack_from("<IIII", data, at + 8)
        sections.append((virtual_address, max(virtual_size, raw_size), raw_offset))
    return machine, characteristics, magic, sections, directories


def pe_imports(data, sections, directories):
    """The names of the DLLs the file imports from, lower case."""
    def offset(rva):
        for address, size, raw in sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError(f"RVA {rva:#x} in no section")

    import_rva = directories[1][0] if len(directories) > 1 else 0
    names = []
    if not import_rva:
        return names
    at = offset(import_rva)
    while True:
        descriptor = struct.unpack_from("<IIIII", data, at)
        if descriptor == (0, 0, 0, 0, 0):
            return names
        start = offset(descriptor[3])
        names.append(data[start:data.index(b"\0", start)].decode("ascii").lower())
        at += 20


def pe_problems(data, platform):
    headers = pe_headers(data)
    if isinstance(headers, str):
        return [f"the library is {headers}"]
    machine, characteristics, magic, sections, directories = headers
    expected_machine, expected_magic = PE_MACHINES[platform]
    problems = []
    if (machine, magic) != (expected_machine, expected_magic):
        problems.append(f"PE machine {machine:#x}, optional header {magic:#x}: {platform} wants machine "
                        f"{expected_machine:#x}, optional header {expected_magic:#x}")
    if not characteristics & IMAGE_FILE_DLL:
        problems.append("the PE file is not a DLL")
    outside = sorted(set(pe_imports(data, sections, directories)) - WINDOWS_IMPORTS)
    if outside:
        problems.append(f"imports from {' '.join(outside)}, beyond {' '.join(sorted(WINDOWS_IMPORTS))}")
    return problems


def pe_facts(data):
    machine, _, magic, sections, directories = pe_headers(data)
    return f"PE machine {machine:#x}, imports {' '.join(pe_imports(data, sections, directories))}"


# --- Mach-O ----------------------------------------------------------------

def macho_processors(data):
    """The CPU types of a Mach-O file's slices, or a str saying what it is instead."""
    if len(data) < 8:
        return "too short for Mach-O"
    (magic,) = struct.unpack_from(">I", data, 0)
    if magic == FAT_MAGIC:
        (count,) = struct.unpack_from(">I", data, 4)
        return [struct.unpack_from(">i", data, 8 + 20 * index)[0] for index in range(count)]
    (magic,) = struct.unpack_from("<I", data, 0)
    if magic == MACHO_64_MAGIC:
        return [struct.unpack_from("<i", data, 4)[0]]
    return f"not a Mach-O file (starts {data[:4]!r})"


def macho_problems(data, platform):
    machine = MACOS.match(platform)["machine"]
    if machine not in MACOS_PROCESSORS:
        return [f"{platform}: no Mach-O processors known for {machine}"]
    processors = macho_processors(data)
    if isinstance(processors, str):
        return [f"the library is {processors}"]
    if sorted(processors) != sorted(MACOS_PROCESSORS[machine]):
        return [f"Mach-O slices {[hex(p) for p in processors]}: {platform} wants "
                f"{[hex(p) for p in MACOS_PROCESSORS[machine]]}"]
    return []


def macho_facts(data):
    names = {CPU_TYPE_X86_64: "x86_64", CPU_TYPE_ARM64: "arm64"}
    return f"Mach-O slices {' '.join(names.get(p, hex(p)) for p in macho_processors(data))}"


# --- the wheel -------------------------------------------------------------

def check(path, version, scratch):
    """(facts, problems) of the wheel at `path`; `scratch` is a folder the
    library may be written to for readelf."""
    problems = []
    name = WHEEL_NAME.match(os.path.basename(path))
    if not name:
        return "", [f"{os.path.basename(path)} is not a wheel file name"]
    platforms = name["platforms"].split(".")
    if (name["name"], name["version"], name["python"], name["abi"]) != (DISTRIBUTION, version, "py3", "none"):
        problems.append(f"named {name['name']}-{name['version']}-{name['python']}-{name['abi']}, expected "
                        f"{DISTRIBUTION}-{version}-py3-none")
    kind = platform_kind(platforms)
    if kind is None:
        return "", problems + [f"platform tags {name['platforms']} mix systems"]

    with zipfile.ZipFile(path) as wheel:
        entries = {info.filename: wheel.read(info) for info in wheel.infolist()}
    dist_info = f"{DISTRIBUTION}-{version}.dist-info"
    record_name = f"{dist_info}/RECORD"

    wheel_file = entries.get(f"{dist_info}/WHEEL", b"").decode("utf-8").splitlines()
    tags = [line.split(": ", 1)[1] for line in wheel_file if line.startswith("Tag: ")]
    if tags != [f"py3-none-{platform}" for platform in platforms]:
        problems.append(f"WHEEL tags {tags} are not those of the name, {platforms}")
    purelib = "Root-Is-Purelib: true" if kind == "any" else "Root-Is-Purelib: false"
    if purelib not in wheel_file:
        problems.append(f"WHEEL lacks '{purelib}'")
    fields = dict(line.split(": ", 1) for line in entries.get(f"{dist_info}/METADATA", b"").decode().splitlines()
                  if ": " in line)
    if (fields.get("Name"), fields.get("Version")) != (DISTRIBUTION, version):
        problems.append(f"METADATA names {fields.get('Name')} {fields.get('Version')}")

    recorded = list(csv.reader(io.StringIO(entries.get(record_name, b"").decode("utf-8"))))
    listed = [row[0] for row in recorded]
    if sorted(listed) != sorted(entries) or len(set(listed)) != len(listed):
        problems.append(f"RECORD lists {sorted(listed)}, the wheel holds {sorted(entries)}")
    for row in recorded:
        if row[0] == record_name or row[0] not in entries:
            continue
        data = entries[row[0]]
        if row[1:] != [record_hash(data), str(len(data))]:
            problems.append(f"RECORD says {row[0]} is {row[1:]}, it is {[record_hash(data), str(len(data))]}")

    with open(MODULE, "rb") as module:
        if entries.get("redivu_syst_kv.py") != module.read():
            problems.append("redivu_syst_kv.py is not bindings/python/redivu_syst_kv.py")
    libraries = sorted(n for n in entries if n.endswith((".so", ".dll", ".dylib")) or ".so." in n)
    expected_libraries = {"any": [], "linux": [LINUX_LIBRARY], "windows": [WINDOWS_LIBRARY],
                          "macos": [MACOS_LIBRARY]}[kind]
    if libraries != expected_libraries:
        problems.append(f"holds the libraries {libraries}, expected {expected_libraries}")
    if kind == "any" or libraries != expected_libraries:
        return ("no library" if kind == "any" else ""), problems

    data = entries[expected_libraries[0]]
    if kind == "macos":
        for platform in platforms:
            problems += macho_problems(data, platform)
        return (macho_facts(data) if not isinstance(macho_processors(data), str) else ""), problems
    if kind == "windows":
        for platform in platforms:
            problems += pe_problems(data, platform)
        return (pe_facts(data) if not isinstance(pe_headers(data), str) else ""), problems
    library = os.path.join(scratch, os.path.basename(path) + ".so")
    with open(library, "wb") as out:
        out.write(data)
    for platform in platforms:
        problems += elf_problems(data, library, platform)
    return (elf_facts(data, library) if data[:4] == b"\x7fELF" else ""), problems


def main():
    import tempfile
    version, wheels = sys.argv[1], sys.argv[2:]
    failed = 0
    with tempfile.TemporaryDirectory() as scratch:
        for path in wheels:
            facts, problems = check(path, version, scratch)
            print(f"{os.path.basename(path)}: {os.path.getsize(path)} bytes, {facts}")
            for problem in problems:
                print(f"  PROBLEM: {problem}")
            failed += bool(problems)
    print(f"{failed} of {len(wheels)} wheels have problems")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
