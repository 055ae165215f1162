#!/usr/bin/env python3
"""Sets the load configuration directory's size of a 32-bit PE file to 64, in
place.

lld gives the directory the structure's own size field (0x5C, the 32-bit
load configuration of Windows 8.1 that exports/windows/stack_cookie.cpp
defines). Windows XP reads the structure, and its SecurityCookie, only when
the directory's size is 64; later Windows read the structure's size field.
The header checksum is written again when the linker had written one.

    x86_load_config_directory.py FILE
"""
import struct
import sys

PE_SIGNATURE = b"PE\0\0"
PE32_MAGIC = 0x10B
CHECKSUM_OFFSET = 64  # in the optional header
LOAD_CONFIG_DIRECTORY = 10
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


def main() -> int:
    path = sys.argv[1]
    with open(path, "rb") as image:
        data = bytearray(image.read())
    (pe_offset,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe_offset : pe_offset + 4] != PE_SIGNATURE:
        raise SystemExit(f"{path}: not a PE file")
    optional = pe_offset + 24
    (magic,) = struct.unpack_from("<H", data, optional)
    if magic != PE32_MAGIC:
        raise SystemExit(f"{path}: not a 32-bit PE file")
    directory = optional + 96 + 8 * LOAD_CONFIG_DIRECTORY
    rva, size = struct.unpack_from("<II", data, directory)
    if rva == 0 or size < X86_LOAD_CONFIG_DIRECTORY_SIZE:
        raise SystemExit(f"{path}: no load configuration (exports/windows/stack_cookie.cpp not linked?)")
    struct.pack_into("<I", data, directory + 4, X86_LOAD_CONFIG_DIRECTORY_SIZE)

    checksum_offset = optional + CHECKSUM_OFFSET
    if struct.unpack_from("<I", data, checksum_offset)[0] != 0:
        struct.pack_into("<I", data, checksum_offset, pe_checksum(bytes(data), checksum_offset))
    with open(path, "wb") as image:
        image.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
