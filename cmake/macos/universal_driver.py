#!/usr/bin/env python3
"""A C/C++ compiler driver for universal macOS files, on top of Zig's toolchain.

CMake builds a universal file for macOS by passing one -arch per processor to
the compiler and the linker (CMAKE_OSX_ARCHITECTURES), as Apple's clang takes
them. Zig compiles for one target at a time, so this driver does what Apple's
clang does with several -arch: it runs the work once per processor and joins
the results with llvm-lipo.

    universal_driver.py cc|c++ [clang arguments]

- Compiling (-c): `zig cc` or `zig c++` once per processor, each with
  -target <processor>-macos.<minimum>; the objects are joined into one.
- Linking a library (-dynamiclib): LLVM's ld64.lld once per processor. Zig's
  own linker ignores -exported_symbols_list and exports __mh_dylib_header and
  ___dso_handle beside the library's own names; ld64.lld exports the list and
  nothing else and signs every slice ad hoc. -S leaves out the debug map,
  which would name the objects in the build folder. It reads the C library's stubs
  from Zig's libSystem.tbd, whose Apple silicon rows are rewritten for it
  (see system_stubs()). No C++ runtime is linked: the library uses header-only
  parts of the C++ library.
- Linking a program: `zig c++` (or cc) once per processor, which links Zig's
  own C++ runtime (libc++, libc++abi) into the program, holding the lock of
  cmake/zig_cache_lock.py.

The minimum macOS comes from -mmacosx-version-min (CMAKE_OSX_DEPLOYMENT_TARGET);
for arm64 it is raised to 11.0, the first macOS on Apple silicon, as Apple's
clang does. Without -arch the driver builds for both processors.
"""

import glob
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

PROCESSORS = ("x86_64", "arm64")
ZIG_PROCESSOR = {"x86_64": "x86_64", "arm64": "aarch64"}
FIRST_APPLE_SILICON_MACOS = (11, 0)
DEFAULT_MINIMUM = "11.0"
LIPO = "llvm-lipo-14"
MACHO_LINKER = "/usr/lib/llvm-16/bin/ld64.lld"
PROJECT_ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(PROJECT_ROOT / "cmake"))
from zig_cache_lock import zig_cache_locked  # noqa: E402  (cmake/, beside this folder)
SDK_SETTINGS = "lib/libc/darwin/SDKSettings.json"
SYSTEM_STUBS = "lib/libc/darwin/libSystem.tbd"

# Library link options CMake passes, with the number of values each takes; passed on to ld64.lld.
LIBRARY_OPTIONS_WITH_VALUES = {"-install_name": 1, "-current_version": 1, "-compatibility_version": 1}


def fail(message):
    sys.exit(f"universal_driver: {message}")


def zig_folder():
    """The folder of the pinned Zig installed by tools/setup-python.sh into .venv/."""
    found = sorted(glob.glob(str(PROJECT_ROOT / ".venv/lib/python3*/site-packages/ziglang")))
    if not found or not os.path.exists(os.path.join(found[-1], "zig")):
        fail(f"no Zig in {PROJECT_ROOT}/.venv (tools/setup-python.sh installs it from PyPI)")
    return Path(found[-1])


def run(command):
    completed = subprocess.run(command, check=False)
    if completed.returncode != 0:
        sys.exit(completed.returncode)


def version_tuple(text):
    return tuple(int(part) for part in text.split("."))


def minimum_for(processor, deployment_target):
    if processor == "arm64" and version_tuple(deployment_target) < FIRST_APPLE_SILICON_MACOS:
        return ".".join(str(part) for part in FIRST_APPLE_SILICON_MACOS)
    return deployment_target


class Arguments:
    """The command line split into what the driver acts on and what it passes on."""

    def __init__(self, argv):
        self.processors = []
        self.deployment_target = DEFAULT_MINIMUM
        self.output = None
        self.compile_only = False
        self.library = False
        self.rest = []
        arguments = iter(argv)
        for argument in arguments:
            if argument == "-arch":
                self.processors.append(next(arguments))
            elif argument.startswith("-mmacosx-version-min="):
                self.deployment_target = argument.split("=", 1)[1]
            elif argument == "-o":
                self.output = next(arguments)
            elif argument == "-c":
                self.compile_only = True
                self.rest.append(argument)
            elif argument in ("-dynamiclib", "-shared"):
                self.library = True
            else:
                self.rest.append(argument)
        for processor in self.processors:
            if processor not in PROCESSORS:
                fail(f"-arch {processor}: only {' and '.join(PROCESSORS)}")
        if not self.processors:
            self.processors = list(PROCESSORS)


def zig_command(zig, language, processor, minimum):
    return [str(zig / "zig"), language, "-target", f"{ZIG_PROCESSOR[processor]}-macos.{minimum}"]


def join_slices(slices, output):
    """One file from the per-processor ones (a single one is copied as it is)."""
    if len(slices) == 1:
        os.replace(slices[0], output)
        return
    run([LIPO, "-create", *slices, "-output", output])


def thin_inputs(arguments, processor, folder):
    """The inputs with every universal object or archive reduced to the processor's slice."""
    thinned = []
    for index, argument in enumerate(arguments):
        if argument.endswith((".o", ".a")) and os.path.isfile(argument) and is_universal(argument):
            slice_path = os.path.join(folder, f"{index}-{os.path.basename(argument)}")
            run([LIPO, argument, "-thin", processor, "-output", slice_path])
            thinned.append(slice_path)
        else:
            thinned.append(argument)
    return thinned


def is_universal(path):
    with open(path, "rb") as file:
        return file.read(4) == b"\xca\xfe\xba\xbe"


def system_stubs(zig, folder):
    """Zig's libSystem stubs with its Apple silicon rows in a form ld64.lld reads.

    Zig lists the stubs for arm64e (and a variant, arm64e.x1, which LLVM 16
    does not know) and lets arm64 link against them; ld64.lld wants arm64
    named. The symbols are the same for both.
    """
    text = (zig / SYSTEM_STUBS).read_text(encoding="utf-8")
    text = re.sub(r"arm64e\.x1-[a-z]+,?\s*", "", text)
    text = text.replace("arm64e-", "arm64-")
    path = os.path.join(folder, "libSystem.tbd")
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)
    return path


def sdk_version(zig):
    match = re.search(r'"Version"\s*:\s*"([0-9.]+)"', (zig / SDK_SETTINGS).read_text(encoding="utf-8"))
    return match.group(1) if match else DEFAULT_MINIMUM


def library_link_arguments(arguments):
    """Clang-style link arguments as ld64.lld takes them."""
    linker = []
    words = iter(arguments)
    for word in words:
        if word.startswith("-Wl,"):
            linker.extend(part for part in word[len("-Wl,"):].split(",") if part)
        elif word == "-Xlinker":
            linker.append(next(words))
        elif word in LIBRARY_OPTIONS_WITH_VALUES:
            linker.append(word)
            linker.extend(next(words) for _ in range(LIBRARY_OPTIONS_WITH_VALUES[word]))
        elif word.startswith("-") and not word.startswith(("-l", "-L")):
            continue  # compile flags CMake repeats on the link line
        else:
            linker.append(word)
    return linker


def link_library(zig, arguments, processor, minimum, folder):
    output = os.path.join(folder, os.path.basename(arguments.output))
    inputs = thin_inputs(library_link_arguments(arguments.rest), processor, folder)
    run([MACHO_LINKER, "-arch", processor, "-platform_version", "macos", minimum, sdk_version(zig),
         "-dylib", "-adhoc_codesign", "-S", "-o", output, *inputs, system_stubs(zig, folder)])
    return output


def link_program(zig, language, arguments, processor, minimum, folder):
    output = os.path.join(folder, os.path.basename(arguments.output))
    inputs = thin_inputs(arguments.rest, processor, folder)
    # The link may build Zig's C++ runtime into its global cache: one at a time.
    with zig_cache_locked():
        run([*zig_command(zig, language, processor, minimum), *inputs, "-o", output])
    return output


def compile_slice(zig, language, arguments, processor, minimum, folder):
    output = os.path.join(folder, os.path.basename(arguments.output))
    run([*zig_command(zig, language, processor, minimum), *arguments.rest, "-o", output])
    return output


def main(argv):
    if len(argv) < 2 or argv[1] not in ("cc", "c++"):
        fail("usage: universal_driver.py cc|c++ [clang arguments]")
    language = argv[1]
    arguments = Arguments(argv[2:])
    zig = zig_folder()
    if arguments.output is None:
        # Preprocessing, version queries and the like: the first processor answers.
        processor = arguments.processors[0]
        run([*zig_command(zig, language, processor, minimum_for(processor, arguments.deployment_target)),
             *arguments.rest])
        return

    slices = []
    with tempfile.TemporaryDirectory(prefix="slices-", dir=os.path.dirname(os.path.abspath(arguments.output))) as work:
        for processor in arguments.processors:
            folder = os.path.join(work, processor)
            os.mkdir(folder)
            minimum = minimum_for(processor, arguments.deployment_target)
            if arguments.compile_only:
                slices.append(compile_slice(zig, language, arguments, processor, minimum, folder))
            elif arguments.library:
                slices.append(link_library(zig, arguments, processor, minimum, folder))
            else:
                slices.append(link_program(zig, language, arguments, processor, minimum, folder))
        join_slices(slices, arguments.output)


if __name__ == "__main__":
    main(sys.argv)
