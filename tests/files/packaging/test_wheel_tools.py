"""The ecosystem's checks of wheel_tools.py, each on a wheel with one known
fault: twine, auditwheel and delocate must each fail the wheel.

    REDIVU_LIBRARY=... REDIVU_NEWER_SYMBOL_LIBRARY=... REDIVU_MACOS_LIBRARY=... \\
    .venv/bin/python -m unittest -v test_wheel_tools

Rows whose library is not built are skipped, saying so.
"""
import contextlib
import io
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))),
                                "packaging"))
import faulty_wheel  # noqa: E402
import python_wheel  # noqa: E402
import wheel_tools  # noqa: E402

VERSION = python_wheel.project_version()


def environment_file(name):
    return lambda: os.environ.get(name, "")


def bogus_description_type(wheel):
    """METADATA names a description type PyPI refuses."""
    with zipfile.ZipFile(wheel) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    with zipfile.ZipFile(wheel, "w") as target:
        for info, data in entries:
            if info.filename.endswith("/METADATA"):
                data = data.replace(b"Description-Content-Type: text/plain", b"Description-Content-Type: text/bogus")
            target.writestr(info, data)


# (fault, library, name in the wheel, platform tags, change to the written wheel, check that must fail)
FAULTS = [
    ("x86_64 library under an aarch64 tag", environment_file("REDIVU_LIBRARY"), "libredivu_syst_Kv.so",
     ["manylinux_2_17_aarch64"], None, "auditwheel show"),
    ("x86_64 library under an armv7l tag", environment_file("REDIVU_LIBRARY"), "libredivu_syst_Kv.so",
     ["manylinux_2_17_armv7l"], None, "auditwheel show"),
    ("a symbol newer than the tag's glibc", environment_file("REDIVU_NEWER_SYMBOL_LIBRARY"), "libredivu_syst_Kv.so",
     ["manylinux_2_17_x86_64"], None, "auditwheel show"),
    ("the universal library under macOS 10.9", environment_file("REDIVU_MACOS_LIBRARY"), "libredivu_syst_Kv.dylib",
     ["macosx_10_9_universal2"], None, "delocate: the tag the libraries justify"),
    ("the universal library under an arm64 tag", environment_file("REDIVU_MACOS_LIBRARY"), "libredivu_syst_Kv.dylib",
     ["macosx_11_0_arm64"], None, "delocate: processors"),
    ("a description type PyPI refuses", environment_file("REDIVU_LIBRARY"), "libredivu_syst_Kv.so",
     ["manylinux_2_17_x86_64"], bogus_description_type, "twine check --strict"),
]


class ToolsCatchFaults(unittest.TestCase):
    def test_each_fault_is_caught(self):
        with tempfile.TemporaryDirectory() as folder:
            tools_folder = os.path.join(folder, "tools")
            os.mkdir(tools_folder)
            wheel_tools.link_lipo(tools_folder)
            for index, (fault, library, name, platforms, change, check) in enumerate(FAULTS):
                with self.subTest(row=index, fault=fault):
                    source = library()
                    if not os.path.isfile(source):
                        print(f"[{index}] SKIPPED: {fault}: no library {source or '(not given)'}")
                        continue
                    wheel, _ = faulty_wheel.stage(folder, index, source, name, platforms, change, VERSION)
                    checks = wheel_tools.Checks()
                    with contextlib.redirect_stdout(io.StringIO()) as output:
                        wheel_tools.check_wheel(checks, wheel, tools_folder)
                    failing = [line.strip() for line in output.getvalue().splitlines() if "FAILED" in line]
                    print(f"[{index}] {fault}: {' | '.join(failing) or 'nothing failed'}")
                    self.assertTrue(any(check in line for line in failing), output.getvalue())


if __name__ == "__main__":
    unittest.main()
