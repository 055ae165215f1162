"""The version resource of both Windows DLLs, read back from the files: its
numbers and texts must be the project version CMake was given."""
import os
import sys
import struct
import unittest

RESOURCE_DIRECTORY_INDEX = 2
RT_VERSION = 16
SUBDIRECTORY_FLAG = 0x80000000
FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD
VFT_DLL = 2
TEXT_VALUE = 1
MACHINES = {"win32": 0x14C, "win64": 0x8664}
OPTIONAL_HEADER_DIRECTORIES = {0x10B: 96, 0x20B: 112}  # PE32, PE32+
SECTION_HEADER_SIZE = 40


def align4(offset):
    return (offset + 3) & ~3


class PortableExecutable:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directory = optional + OPTIONAL_HEADER_DIRECTORIES[magic] + 8 * RESOURCE_DIRECTORY_INDEX
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, directory)
        self.sections = []
        for index in range(sections):
            header = optional + optional_size + index * SECTION_HEADER_SIZE
            virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, header + 8)
            self.sections.append((virtual_address, max(virtual_size, raw_size), raw_pointer))

    def offset_of(self, rva):
        for virtual_address, size, raw_pointer in self.sections:
            if virtual_address <= rva < virtual_address + size:
                return raw_pointer + rva - virtual_address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def resource(self, type_id):
        """Bytes of the first resource of a type (first name, first language)."""
        if self.resource_rva == 0:
            raise ValueError("no resource section")
        base = self.offset_of(self.resource_rva)
        entry = self._entry(base, 0, type_id)
        entry = self._entry(base, entry & ~SUBDIRECTORY_FLAG, None)
        entry = self._entry(base, entry & ~SUBDIRECTORY_FLAG, None)
        data_rva, size = struct.unpack_from("<II", self.data, base + entry)
        start = self.offset_of(data_rva)
        return self.data[start:start + size]

    def _entry(self, base, directory, wanted_id):
        named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
        for index in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * index)
            if wanted_id is None or name == wanted_id:
                return target
        raise ValueError(f"no resource entry {wanted_id}")


def parse_block(data, offset=0):
    """(key, value bytes, children) of one version-info block."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
    end = data.index(b"\0\0", offset + 6)
    while (end - offset) % 2:
        end = data.index(b"\0\0", end + 1)
    key = data[offset + 6:end].decode("utf-16-le")
    position = align4(end + 2)
    value_bytes = value_length * 2 if value_type == TEXT_VALUE else value_length
    value = data[position:position + value_bytes]
    position = align4(position + value_bytes)
    children = []
    while position < offset + length:
        child = parse_block(data, position)
        children.append(child[:3])
        position = align4(position + child[3])
    return key, value, children, length


def version_info(path):
    with open(path, "rb") as dll:
        executable = PortableExecutable(dll.read())
    key, fixed, children, _ = parse_block(executable.resource(RT_VERSION))
    strings = {}
    for child_key, _, tables in children:
        if child_key == "StringFileInfo":
            for _, _, entries in tables:
                for name, value, _ in entries:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    return executable.machine, key, fixed, strings


class VersionResourceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.version = os.environ["REDIVU_PROJECT_VERSION"]
        parts = [int(part) for part in cls.version.split(".")] + [0, 0, 0, 0]
        cls.version_numbers = (parts[0] << 16 | parts[1], parts[2] << 16 | parts[3])
        cls.description = os.environ["REDIVU_PROJECT_DESCRIPTION"]
        cls.dlls = dict(entry.split("=", 1) for entry in os.environ["REDIVU_WINDOWS_DLLS"].split(","))

    def test_each_dll(self):
        expected_strings = {
            "FileVersion": self.version,
            "ProductVersion": self.version,
            "FileDescription": self.description,
            "OriginalFilename": "redivu_syst_Kv.dll",
            "InternalName": "redivu_syst_Kv",
            "CompanyName": "",
        }
        for target, path in sorted(self.dlls.items()):
            with self.subTest(target=target):
                machine, key, fixed, strings = version_info(path)
                self.assertEqual(machine, MACHINES[target])
                self.assertEqual(key, "VS_VERSION_INFO")
                signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
                self.assertEqual(signature, FIXED_FILE_INFO_SIGNATURE)
                self.assertEqual((file_ms, file_ls), self.version_numbers)
                self.assertEqual((product_ms, product_ls), self.version_numbers)
                self.assertEqual(struct.unpack_from("<I", fixed, 36)[0], VFT_DLL)
                for name, value in expected_strings.items():
                    self.assertEqual(strings.get(name), value, name)

    def test_a_file_without_resources_is_told_apart(self):
        # The reader must not find a version where there is none: the probe
        # executables carry no version resource.
        for target, path in sorted(self.dlls.items()):
            probe = os.path.join(os.path.dirname(path), "redivu-probe.exe")
            with self.subTest(target=target):
                with self.assertRaises(ValueError):
                    version_info(probe)


# ctest reads this exit code as "skipped".
SKIPPED_EXIT_CODE = 77


def missing_dlls():
    entries = dict(entry.split("=", 1) for entry in os.environ["REDIVU_WINDOWS_DLLS"].split(","))
    return [f"{target} ({path})" for target, path in sorted(entries.items()) if not os.path.exists(path)]


if __name__ == "__main__":
    missing = missing_dlls()
    if missing:
        print("SKIPPED: version resources not checked: no DLL for " + ", ".join(missing) +
              "; build them first with cmake --preset win32 && cmake --build --preset win32 (and win64)")
        sys.exit(SKIPPED_EXIT_CODE)
    unittest.main()
