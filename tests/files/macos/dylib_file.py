#!/usr/bin/env python3
"""The macOS library as a file, read with LIEF:

    dylib_file.py DYLIB EXPORTS_FILE VERSION PROCESSOR=MINIMUM...

Checked, on each slice of the universal file: the slices are exactly the
processors given; the file is a dylib whose install name is
@rpath/libredivu_syst_Kv.dylib, with VERSION as current version and its major
as compatibility version; its minimum macOS is the one given for the
processor; it exports the names of EXPORTS_FILE and no other; it loads
libSystem only and takes from it only the functions listed below; its code
signature is ad hoc and every page hash in it matches the page (recomputed
here); no segment may be both writable and executable. Each check prints its
number and what it saw; the exit status is 1 when any check failed.
"""
import hashlib
import re
import struct
import sys

import lief

INSTALL_NAME = "@rpath/libredivu_syst_Kv.dylib"
SIGNATURE_IDENTIFIER = "libredivu_syst_Kv.dylib"
SYSTEM_LIBRARY = "/usr/lib/libSystem.B.dylib"
# What each slice takes from libSystem: the clocks, the run-time loader
# (for the frameworks), what the compiler calls for copies and zeroing, and
# the stack protector's guard and failure (README, "Hardening").
IMPORTS = {
    "x86_64": {"_clock_gettime", "_dlopen", "_dlsym", "_memcpy", "_memmove", "___bzero", "dyld_stub_binder",
               "___stack_chk_fail", "___stack_chk_guard"},
    "arm64": {"_clock_gettime", "_dlopen", "_dlsym", "_memcpy", "_memmove", "_bzero", "dyld_stub_binder",
              "___stack_chk_fail", "___stack_chk_guard"},
}
PROCESSORS = {lief.MachO.Header.CPU_TYPE.X86_64: "x86_64", lief.MachO.Header.CPU_TYPE.ARM64: "arm64"}

# Code signature blobs (big-endian), as the loader reads them.
SUPERBLOB_MAGIC = 0xFADE0CC0
CODE_DIRECTORY_MAGIC = 0xFADE0C02
CODE_DIRECTORY_SLOT = 0
HASH_SHA256 = 2
CS_ADHOC = 0x2

VM_PROT_WRITE = 0x2
VM_PROT_EXECUTE = 0x4


class Checks:
    """Numbered checks that print what they saw."""

    def __init__(self):
        self.total = 0
        self.failed = []

    def none(self, name, findings, summary):
        """Passes when there are no findings; shows the summary then, else the findings."""
        self.equal(name, "no finding", "; ".join(findings) if findings else "no finding")
        if not findings:
            print(f"            {summary}")

    def equal(self, name, expected, actual):
        self.total += 1
        if expected == actual:
            print(f"  [{self.total}] ok      {name}: {actual}")
        else:
            self.failed.append(name)
            print(f"  [{self.total}] FAILED  {name}: expected {expected}, got {actual}")


def export_names(exports_file):
    """The Mach-O names of the exports the list gives (a leading underscore each)."""
    names = []
    with open(exports_file, encoding="utf-8") as file:
        for line in file:
            if re.match(r"^[0-9]", line):
                names.append("_" + line.split()[1])
    return sorted(names)


def dotted(version):
    return ".".join(str(part) for part in version)


def minimum_macos(binary):
    """The minimum macOS of a slice, from LC_BUILD_VERSION or the older LC_VERSION_MIN_MACOSX."""
    if binary.has_build_version:
        platform = binary.build_version.platform
        prefix = "" if platform == lief.MachO.BuildVersion.PLATFORMS.MACOS else f"{platform} "
        return prefix + dotted(binary.build_version.minos[:2])
    if binary.has_version_min:
        return dotted(binary.version_min.version[:2])
    return "none"


def trie_exports(binary):
    """The names of the export trie, as the loader reads them (not the symbol table's view)."""
    if binary.has_dyld_info:
        exports = binary.dyld_info.exports
    elif binary.has_dyld_exports_trie:
        exports = binary.dyld_exports_trie.exports
    else:
        return []
    return sorted(entry.symbol.name for entry in exports)


def signature_findings(slice_bytes, binary, expected_identifier):
    """What is wrong with the slice's code signature (ad hoc, naming EXPECTED_IDENTIFIER), recomputing
    every page hash, and what it holds."""
    if not binary.has_code_signature:
        return ["no LC_CODE_SIGNATURE"], ""
    command = binary.code_signature
    blob = slice_bytes[command.data_offset:command.data_offset + command.data_size]
    magic, _, count = struct.unpack_from(">III", blob, 0)
    if magic != SUPERBLOB_MAGIC:
        return [f"superblob magic {magic:#x}"], ""
    directory_offset = None
    for index in range(count):
        slot, offset = struct.unpack_from(">II", blob, 12 + 8 * index)
        if slot == CODE_DIRECTORY_SLOT:
            directory_offset = offset
    if directory_offset is None:
        return ["no code directory"], ""
    directory = blob[directory_offset:]
    (magic, _, _, flags, hash_offset, ident_offset, _, code_slots, code_limit, hash_size, hash_type, _,
     page_shift) = struct.unpack_from(">IIIIIIIIIBBBB", directory, 0)
    if magic != CODE_DIRECTORY_MAGIC:
        return [f"code directory magic {magic:#x}"], ""
    findings = []
    identifier = directory[ident_offset:directory.index(b"\0", ident_offset)].decode("ascii", "replace")
    if identifier != expected_identifier:
        findings.append(f"identifier {identifier}")
    if not flags & CS_ADHOC:
        findings.append(f"not ad hoc (flags {flags:#x})")
    if hash_type != HASH_SHA256 or hash_size != hashlib.sha256().digest_size:
        return findings + [f"hash type {hash_type}, size {hash_size}"], ""
    if code_limit != command.data_offset:
        findings.append(f"signs {code_limit} bytes, the signature starts at {command.data_offset}")
    page_size = 1 << page_shift
    expected_slots = (code_limit + page_size - 1) // page_size
    if code_slots != expected_slots:
        findings.append(f"{code_slots} page hashes for {expected_slots} pages")
    for page in range(min(code_slots, expected_slots)):
        start = page * page_size
        actual = hashlib.sha256(slice_bytes[start:min(start + page_size, code_limit)]).digest()
        recorded = directory[hash_offset + page * hash_size:hash_offset + (page + 1) * hash_size]
        if actual != recorded:
            findings.append(f"page {page} (bytes {start:#x}..) does not match its hash")
    summary = (f"identifier {identifier}, flags {flags:#x}, {code_slots} SHA-256 page hashes of {page_size} bytes "
               f"over {code_limit} bytes")
    return findings, summary


def check_slice(checks, processor, binary, slice_bytes, exports, version, minimum):
    header = binary.header
    checks.equal(f"{processor}: file type", "DYLIB", header.file_type.name)
    identity = [c for c in binary.commands if c.command == lief.MachO.LoadCommand.TYPE.ID_DYLIB]
    checks.equal(f"{processor}: install name", INSTALL_NAME, identity[0].name if identity else "none")
    if identity:
        major = version.split(".")[0]
        checks.equal(f"{processor}: current version", version, dotted(identity[0].current_version))
        checks.equal(f"{processor}: compatibility version", f"{major}.0.0",
                     dotted(identity[0].compatibility_version))
    checks.equal(f"{processor}: minimum macOS", minimum, minimum_macos(binary))

    exported = trie_exports(binary)
    checks.equal(f"{processor}: export count", len(exports), len(exported))
    missing = sorted(set(exports) - set(exported))
    extra = sorted(set(exported) - set(exports))
    checks.equal(f"{processor}: exports missing / beyond the list", "none / none",
                 f"{', '.join(missing) or 'none'} / {', '.join(extra) or 'none'}")

    check_system_library_only(checks, processor, binary)
    imported = sorted(symbol.name for symbol in binary.imported_symbols)
    checks.equal(f"{processor}: imports", sorted(IMPORTS[processor]), imported)

    checks.none(f"{processor}: code signature (ad hoc, every page hash recomputed)",
                *signature_findings(slice_bytes, binary, SIGNATURE_IDENTIFIER))
    check_no_writable_and_executable_segment(checks, processor, binary)


def check_system_library_only(checks, processor, binary):
    """libSystem is the one library loaded, and no symbol is bound from another."""
    loaded = sorted(library.name for library in binary.libraries if library.command != lief.MachO.LoadCommand.TYPE.ID_DYLIB)
    checks.equal(f"{processor}: libraries loaded", [SYSTEM_LIBRARY], loaded)
    bound_elsewhere = sorted({f"{b.symbol.name} from {b.library.name}" for b in binary.bindings
                              if b.has_library and b.library.name != SYSTEM_LIBRARY})
    checks.equal(f"{processor}: symbols bound from other libraries", [], bound_elsewhere)


def check_no_writable_and_executable_segment(checks, processor, binary):
    """No segment whose initial or maximum protection is both writable and executable."""
    writable_and_executable = [segment.name for segment in binary.segments
                               if (segment.init_protection | segment.max_protection) & VM_PROT_WRITE
                               and (segment.init_protection | segment.max_protection) & VM_PROT_EXECUTE]
    checks.equal(f"{processor}: segments both writable and executable", [], writable_and_executable)


def read_slices(checks, path, processors):
    """The file's slices as (processor, LIEF binary, the slice's bytes), those of PROCESSORS only,
    after checking that the slices are exactly PROCESSORS."""
    with open(path, "rb") as file:
        data = file.read()
    fat = lief.MachO.parse(path)
    slices = [] if fat is None else [fat.at(index) for index in range(fat.size)]
    names = [PROCESSORS.get(binary.header.cpu_type, str(binary.header.cpu_type)) for binary in slices]
    checks.equal("slices", sorted(processors), sorted(names))
    return [(processor, binary, data[binary.fat_offset:binary.fat_offset + binary.original_size])
            for processor, binary in zip(names, slices) if processor in processors]


def check_file(path, exports, version, minimums):
    """Runs every check on the file; returns the Checks."""
    checks = Checks()
    for processor, binary, slice_bytes in read_slices(checks, path, minimums):
        check_slice(checks, processor, binary, slice_bytes, exports, version, minimums[processor])
    return checks


def main(argv):
    if len(argv) < 5:
        sys.exit("usage: dylib_file.py DYLIB EXPORTS_FILE VERSION PROCESSOR=MINIMUM...")
    path, exports_file, version = argv[1:4]
    minimums = dict(pair.split("=", 1) for pair in argv[4:])
    exports = export_names(exports_file)
    print(f"{path}: expecting slices {', '.join(sorted(minimums))}, {len(exports)} exports")
    checks = check_file(path, exports, version, minimums)
    print(f"{len(checks.failed)} of {checks.total} checks failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
