"""What a Mach-O file (universal or not) shows of each protection, read with
LIEF on every slice: the code signature's kind, the header flags and segment
protections, and the stack protector's imports. A cell holds for the file
when it holds for every slice."""
import struct

import lief

lief.logging.disable()  # its notes on unread optional parts would read like findings

# Code signature blobs (big-endian), as the loader reads them.
SUPERBLOB_MAGIC = 0xFADE0CC0
CODE_DIRECTORY_MAGIC = 0xFADE0C02
CODE_DIRECTORY_SLOT = 0
CS_ADHOC = 0x2
MH_ALLOW_STACK_EXECUTION = 0x20000
MH_PIE = 0x200000
VM_PROT_WRITE, VM_PROT_EXECUTE = 0x2, 0x4
STACK_PROTECTOR_IMPORTS = {"___stack_chk_fail", "___stack_chk_guard"}


def code_directory_flags(slice_bytes: bytes, binary):
    if not binary.has_code_signature:
        return None
    command = binary.code_signature
    blob = slice_bytes[command.data_offset : command.data_offset + command.data_size]
    magic, _, count = struct.unpack_from(">III", blob, 0)
    if magic != SUPERBLOB_MAGIC:
        return None
    for index in range(count):
        slot, offset = struct.unpack_from(">II", blob, 12 + 8 * index)
        if slot == CODE_DIRECTORY_SLOT:
            magic, _, _, flags = struct.unpack_from(">IIII", blob, offset)
            return flags if magic == CODE_DIRECTORY_MAGIC else None
    return None


class MachOFile:
    def __init__(self, path: str):
        self.path = path
        fat = lief.MachO.parse(path)
        if fat is None:
            raise SystemExit(f"{path}: LIEF cannot read it as a Mach-O file")
        with open(path, "rb") as file:
            data = file.read()
        self.slices = []
        for index in range(fat.size):
            binary = fat.at(index)
            name = str(binary.header.cpu_type).rsplit(".", 1)[-1].lower()
            self.slices.append((name, binary, data[binary.fat_offset : binary.fat_offset + binary.original_size]))

    def _every_slice(self, test):
        words, every = [], True
        for name, binary, slice_bytes in self.slices:
            holds, found = test(binary, slice_bytes)
            every = every and holds
            words.append(f"{name}: {found}")
        return every and bool(self.slices), "; ".join(words)

    def ad_hoc_signature(self):
        def test(binary, slice_bytes):
            flags = code_directory_flags(slice_bytes, binary)
            if flags is None:
                return False, "no code signature"
            return bool(flags & CS_ADHOC), f"code directory flags {flags:#x} ({'ad hoc' if flags & CS_ADHOC else 'not ad hoc'})"
        return self._every_slice(test)

    def no_executable_stack_or_heap(self):
        def test(binary, _):
            flags = binary.header.flags
            writable_and_executable = [segment.name for segment in binary.segments
                                       if segment.init_protection & VM_PROT_WRITE
                                       and segment.init_protection & VM_PROT_EXECUTE]
            stack = bool(flags & MH_ALLOW_STACK_EXECUTION)
            return not stack and not writable_and_executable, (
                f"header flags {flags:#x} ({'MH_ALLOW_STACK_EXECUTION' if stack else 'no MH_ALLOW_STACK_EXECUTION'}), "
                f"segments mapped writable and executable: {', '.join(writable_and_executable) or 'none'}")
        return self._every_slice(test)

    def stack_protector(self):
        def test(binary, _):
            imported = {symbol.name for symbol in binary.imported_symbols}
            found = sorted(STACK_PROTECTOR_IMPORTS & imported)
            return found == sorted(STACK_PROTECTOR_IMPORTS), f"imports {', '.join(found) or 'neither stack-check symbol'}"
        return self._every_slice(test)

    def position_independent(self):
        def test(binary, _):
            flags = binary.header.flags
            return bool(flags & MH_PIE), f"header flags {flags:#x} ({'MH_PIE' if flags & MH_PIE else 'no MH_PIE'})"
        return self._every_slice(test)


CHECKS = {
    "ad hoc signature on every slice": MachOFile.ad_hoc_signature,
    "no executable stack or heap": MachOFile.no_executable_stack_or_heap,
    "stack protector": MachOFile.stack_protector,
    "position independent": MachOFile.position_independent,
}
