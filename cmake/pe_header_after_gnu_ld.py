#!/usr/bin/env python3
"""Writes into the header of a PE file linked by GNU ld what that linker
(binutils 2.40) leaves out, in place.

  - The load configuration directory: GNU ld 2.40 does not point it at
    _load_config_used, the structure exports/windows/stack_cookie.cpp defines.
    Its address comes from the link's map file. The directory's size is the
    structure's own size field on x64; on x86 it is 64, the size Windows XP
    requires there (later Windows read the structure's size field).
  - On x64, the debug directory, pointed at redivu_extended_dll_characteristics
    (the same file): one entry of the extended DLL characteristics kind that
    marks the file compatible with the shadow stack (CET), which GNU ld 2.40
    cannot write either. Where the entry's data lies, as an address and as a
    file offset, is filled in here.
  - Read-only sections: GNU ld marks .rsrc and .idata writable and no option
    changes that. The Windows loader writes neither: resources are only read,
    and it makes the import address table writable itself while it binds it
    (its directory says where it lies), as for files whose table lies in
    .rdata.

The header checksum is written again when the linker had written one.

    pe_header_after_gnu_ld.py FILE MAP_FILE SECTION...
"""
import re
import struct
import sys

WRITABLE = 0x80000000
PE_SIGNATURE = b"PE\0\0"
PE32_PLUS_MAGIC = 0x20B
SECTION_HEADER_SIZE = 40
CHECKSUM_OFFSET = 64  # in the optional header
LOAD_CONFIG_DIRECTORY = 10
DEBUG_DIRECTORY = 6
DEBUG_ENTRY_SIZE = 28
X86_LOAD_CONFIG_DIRECTORY_SIZE = 64


def pe_checksum(data: bytes, checksum_offset: int) -> int:
    """The header checksum: a 16-bit sum with end-around carry of the file
    taken as zero at the checksum field, plus the file's length."""
    padded = data + b"\0" * (len(data) % 2)
    total = 0
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    for offset in (checksum_offset, checksum_offset + 2):
        (word,) = struct.unpack_from("<H", data, offset)
        total -= word
        if total < 0:
            total += 0xFFFF
    total = (total & 0xFFFF) + (total >> 16)
    return (total & 0xFFFF) + len(data)


def symbol_address(map_path: str, name: str):
    """The address the map file gives a symbol (shown without the x86
    leading underscore), or None."""
    with open(map_path, encoding="utf-8", errors="replace") as map_file:
        for line in map_file:
            found = re.match(rf"^\s+0x([0-9a-f]+)\s+{name}\s*$", line)
            if found:
                return int(found.group(1), 16)
    return None


def main() -> int:
    path, map_path, names = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    with open(path, "rb") as image:
        data = bytearray(image.read())
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe_offset : pe_offset + 4] != PE_SIGNATURE:
        raise SystemExit(f"{path}: not a PE file")
    file_header = pe_offset + 4
    section_count, optional_header_size = struct.unpack_from("<H12xH", data, file_header + 2)
    optional = file_header + 20
    (magic,) = struct.unpack_from("<H", data, optional)
    wide = magic == PE32_PLUS_MAGIC
    image_base = struct.unpack_from("<Q" if wide else "<I", data, optional + (24 if wide else 28))[0]
    directories = optional + (112 if wide else 96)

    sections = []
    for index in range(section_count):
        header = optional + optional_header_size + index * SECTION_HEADER_SIZE
        name = data[header : header + 8].rstrip(b"\0").decode("ascii", "replace")
        virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, header + 8)
        sections.append((rva, max(virtual_size, raw_size), raw_offset))
        if name in names:
            (flags,) = struct.unpack_from("<I", data, header + 36)
            struct.pack_into("<I", data, header + 36, flags & ~WRITABLE)

    def file_offset(rva: int) -> int:
        offset = next((raw + rva - start for start, size, raw in sections if start <= rva < start + size), None)
        if offset is None:
            raise SystemExit(f"{path}: RVA {rva:#x} lies in no section")
        return offset

    load_configuration = symbol_address(map_path, "_load_config_used")
    if load_configuration is None:
        raise SystemExit(f"{map_path}: no _load_config_used (exports/windows/stack_cookie.cpp not linked?)")
    rva = load_configuration - image_base
    (structure_size,) = struct.unpack_from("<I", data, file_offset(rva))
    size = structure_size if wide else X86_LOAD_CONFIG_DIRECTORY_SIZE
    struct.pack_into("<II", data, directories + 8 * LOAD_CONFIG_DIRECTORY, rva, size)

    extended = symbol_address(map_path, "redivu_extended_dll_characteristics")
    if extended is not None:
        entry = extended - image_base
        raw_data = entry + DEBUG_ENTRY_SIZE
        struct.pack_into("<II", data, file_offset(entry) + 20, raw_data, file_offset(raw_data))
        struct.pack_into("<II", data, directories + 8 * DEBUG_DIRECTORY, entry, DEBUG_ENTRY_SIZE)

    checksum_offset = optional + CHECKSUM_OFFSET
    if struct.unpack_from("<I", data, checksum_offset)[0] != 0:
        struct.pack_into("<I", data, checksum_offset, pe_checksum(bytes(data), checksum_offset))
    with open(path, "wb") as image:
        image.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
