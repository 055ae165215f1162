#!/usr/bin/env python3
"""Makes the wheels of the Python module, with the standard library alone.

    python3 packaging/python_wheel.py --output DIR [--library-folder TARGET=FOLDER]...

Always the pure wheel (py3-none-any: the module, without the library); then a
platform wheel for each package preset of CMakePresets.json with wheel tags
(its vendor.redivu_syst_Kv.wheelTags, the first naming the machine) whose
target's FOLDER is given; the library is the file of its distFile. The library goes beside the module under
the plain name the module looks for, so Driver() with no path loads it first.
The module is loaded with ctypes, so one wheel serves every Python 3 of its
platform.

The version is the project's, from the project() call of CMakeLists.txt. Every
entry carries the time SOURCE_DATE_EPOCH (1980-01-01 when unset), the same
permissions and a fixed place, so the same inputs give the same bytes. Nothing
is written outside DIR.
"""
import argparse
import base64
import collections
import hashlib
import json
import os
import re
import sys
import time
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PRESETS = os.path.join(ROOT, "CMakePresets.json")
VENDOR = "redivu_syst_Kv"
MODULE = os.path.join(ROOT, "bindings", "python", "redivu_syst_kv.py")
LICENSE = os.path.join(ROOT, "LICENSE")

DISTRIBUTION = "redivu_syst_kv"
PURE_PLATFORM = "any"
EARLIEST_ZIP_TIME = 315532800  # 1980-01-01, the earliest time a zip entry holds
FILE_MODE = 0o100644
UNIX_SYSTEM = 3

Row = collections.namedtuple("Row", "target library platforms")

# The long description PyPI shows (the METADATA body).
DESCRIPTION = """\
redivu_syst_kv loads the redivu_syst_Kv driver library with ctypes and calls its
44 exports: the title and detail of a simulated measuring apparatus and its
analog and binary channels. A platform wheel carries the library for its
system beside the module; the pure wheel finds one given by path.
"""


def metadata(version):
    return "".join(f"{field}: {value}\n" for field, value in (
        ("Metadata-Version", "2.1"),
        ("Name", DISTRIBUTION),
        ("Version", version),
        ("Summary", "ctypes binding for the redivu_syst_Kv driver library"),
        ("Author", "the redivu_syst_Kv authors"),
        ("License", "MIT"),
        ("Requires-Python", ">=3.8"),
        ("License-File", "LICENSE"),
        ("Description-Content-Type", "text/plain"),
    )) + "\n" + DESCRIPTION


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as lists:
        found = re.search(r"^project\(\s*redivu_syst_Kv\s+VERSION\s+([0-9][0-9.]*)\b", lists.read(), re.M)
    if not found:
        sys.exit("python_wheel: no project(redivu_syst_Kv VERSION x.y.z) in CMakeLists.txt")
    return found.group(1)


def read_table(path=PRESETS):
    """[Row] in the order of the package presets, one per preset with wheel tags."""
    with open(path, encoding="utf-8") as presets:
        package_presets = json.load(presets).get("packagePresets", [])
    rows = []
    for preset in package_presets:
        facts = preset.get("vendor", {}).get(VENDOR, {})
        if "wheelTags" not in facts:
            continue
        if not facts["wheelTags"] or not facts.get("distFile"):
            sys.exit(f"python_wheel: {path}: package preset {preset['name']}: give distFile and wheelTags")
        rows.append(Row(preset["name"], os.path.basename(facts["distFile"]), tuple(facts["wheelTags"])))
    return rows


def library_of(row, folders):
    """The library file of `row`, or None when the row is not to be made."""
    if row.target in folders:
        return os.path.join(folders[row.target], row.library)
    return None


def wheel_name(version, platforms):
    return f"{DISTRIBUTION}-{version}-py3-none-{'.'.join(platforms)}.whl"


def record_hash(data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode("ascii")
    return f"sha256={digest}"


def entry_time():
    epoch = max(int(os.environ.get("SOURCE_DATE_EPOCH", EARLIEST_ZIP_TIME)), EARLIEST_ZIP_TIME)
    return time.gmtime(epoch)[:6]


def read(path):
    with open(path, "rb") as source:
        return source.read()


def write_wheel(output, version, platforms, library=None):
    """Writes the wheel of the platform tags `platforms` into `output` and
    returns its path; `library` is the file a platform wheel carries."""
    dist_info = f"{DISTRIBUTION}-{version}.dist-info"
    wheel_file = ["Wheel-Version: 1.0", "Generator: redivu_syst_Kv packaging/python_wheel.py",
                  f"Root-Is-Purelib: {'false' if library else 'true'}"]
    wheel_file += [f"Tag: py3-none-{platform}" for platform in platforms]
    entries = [("redivu_syst_kv.py", read(MODULE))]
    if library:
        entries.append((os.path.basename(library), read(library)))
    entries += [(f"{dist_info}/LICENSE", read(LICENSE)),
                (f"{dist_info}/METADATA", metadata(version).encode("utf-8")),
                (f"{dist_info}/WHEEL", ("\n".join(wheel_file) + "\n").encode("utf-8"))]
    record = "".join(f"{name},{record_hash(data)},{len(data)}\n" for name, data in entries)
    entries.append((f"{dist_info}/RECORD", (record + f"{dist_info}/RECORD,,\n").encode("utf-8")))

    path = os.path.join(output, wheel_name(version, platforms))
    when = entry_time()
    with zipfile.ZipFile(path, "w") as wheel:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=when)
            info.create_system = UNIX_SYSTEM
            info.external_attr = FILE_MODE << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)
    return path


def parse_folders(parser, given, rows):
    folders = {}
    for argument in given:
        target, separator, folder = argument.partition("=")
        if not separator or not folder:
            parser.error(f"--library-folder {argument}: give TARGET=FOLDER")
        folders[target] = folder
    for target in sorted(set(folders) - {row.target for row in rows}):
        print(f"python_wheel: no wheel for {target}: its package preset has no wheelTags", file=sys.stderr)
    return folders


def main(arguments=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--output", required=True, help="the folder the wheels are written to")
    parser.add_argument("--library-folder", action="append", default=[], metavar="TARGET=FOLDER",
                        help="the folder holding the library of a package preset with wheel tags")
    options = parser.parse_args(arguments)
    rows = read_table()
    folders = parse_folders(parser, options.library_folder, rows)

    version = project_version()
    os.makedirs(options.output, exist_ok=True)
    made = [write_wheel(options.output, version, [PURE_PLATFORM])]
    for row in rows:
        library = library_of(row, folders)
        if library is None:
            continue
        if not os.path.isfile(library):
            sys.exit(f"python_wheel: {row.target}: no library {library}")
        made.append(write_wheel(options.output, version, row.platforms, library))
    for path in made:
        print(os.path.basename(path))


if __name__ == "__main__":
    main()
