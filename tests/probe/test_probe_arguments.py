"""Every kind of argument a user can give redivu-probe, on Linux and on
Windows (under Wine): the values the library takes reach it exactly, and every
other one is refused with one line naming the argument, then the documented
exit status. Run against the tray-recording library, so that no row drives a
real tray and the tray commands each row sent can be read back.

Environment: REDIVU_PROBE (the program), REDIVU_PROBE_RUNNER (empty, or the
Wine loader that runs it), REDIVU_PROBE_PLATFORM (linux or windows),
REDIVU_TRAY_RECORDING_LIBRARY, and on Linux REDIVU_PARTIAL_LIBRARY."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from tray_log import TrayLogMixin

EXIT_SUCCESS, EXIT_FAILURE, EXIT_USAGE, EXIT_NOT_LOADED, EXIT_MISSING = 0, 1, 2, 3, 4
PROCESS_TIMEOUT = 120
PROGRAM = "redivu-probe: "
HELP_HINT = "Try 'redivu-probe --help'."
INT32 = "a whole number from -2147483648 to 2147483647"
DOUBLE = ("a decimal number such as 2.5, -0 or 1e308 (magnitudes from 4.9e-324 to 1.7976931348623157e308), "
          "nan, inf, -inf or Infinity")
REQUIRES = "--interval and --count with --watch, --allow-tray with --check"
LIBRARY = "{library}"  # replaced by the tray-recording library's path

# (arguments, exit status, first line of the error after "redivu-probe: ",
# exact unless it is a compiled pattern). LIBRARY comes first in every row
# that names it, so the mistake is the only thing wrong.
REFUSED = [
    ([LIBRARY, "--bogus"], EXIT_USAGE, "The following argument was not expected: --bogus; "
                                     "accepted: one LIBRARY and the options below"),
    ([LIBRARY, "second.so"], EXIT_USAGE, "The following argument was not expected: second.so; "
                                        "accepted: one LIBRARY and the options below"),
    ([""], EXIT_USAGE, "LIBRARY '': an empty path; accepted: the path of a library, or no argument for the one "
                       "beside the program"),
    ([LIBRARY, "--max", "x"], EXIT_USAGE, "--max 'x': not a whole number; accepted: a whole number from 0 to 1048576"),
    ([LIBRARY, "--max", "-1"], EXIT_USAGE, "--max '-1': out of range; accepted: a whole number from 0 to 1048576"),
    ([LIBRARY, "--max", "1048577"], EXIT_USAGE,
     "--max '1048577': out of range; accepted: a whole number from 0 to 1048576"),
    ([LIBRARY, "--max", "2.5"], EXIT_USAGE, "--max '2.5': not a whole number; accepted: a whole number from 0 to 1048576"),
    ([LIBRARY, "--max"], EXIT_USAGE, "--max: 1 required N missing; accepted: the option once, followed by its value"),
    ([LIBRARY, "--max", "1", "--max", "2"], EXIT_USAGE,
     "--max: At Most 1 required but received 2; accepted: the option once, followed by its value"),
    ([LIBRARY, "-x"], EXIT_USAGE, "The following argument was not expected: -x; "
                                  "accepted: one LIBRARY and the options below"),
    ([LIBRARY, "--max", " 3"], EXIT_USAGE,
     "--max ' 3': not a whole number; accepted: a whole number from 0 to 1048576"),
    ([LIBRARY, "--watch", "--count", "x"], EXIT_USAGE,
     "--count 'x': not a whole number; accepted: a whole number from 0 to 2147483647"),
    ([LIBRARY, "--watch", "--count", "1" + "0" * 308], EXIT_USAGE,
     "--count '1000000000000000000000000000000000000000...' (309 characters): out of range; "
     "accepted: a whole number from 0 to 2147483647"),
    ([LIBRARY, "--watch", "--count", "-1"], EXIT_USAGE,
     "--count '-1': out of range; accepted: a whole number from 0 to 2147483647"),
    ([LIBRARY, "--watch", "--interval", "0"], EXIT_USAGE,
     "--interval '0': out of range; accepted: a whole number from 1 to 86400000"),
    ([LIBRARY, "--watch", "--interval", "86400001"], EXIT_USAGE,
     "--interval '86400001': out of range; accepted: a whole number from 1 to 86400000"),
    ([LIBRARY, "--interval", "5"], EXIT_USAGE, "--interval requires --watch; accepted: " + REQUIRES),
    ([LIBRARY, "--count", "5"], EXIT_USAGE, "--count requires --watch; accepted: " + REQUIRES),
    ([LIBRARY, "--allow-tray"], EXIT_USAGE, "--allow-tray requires --check; accepted: " + REQUIRES),
    ([LIBRARY, "--watch", "--check"], EXIT_USAGE, "--watch excludes --check; accepted: one mode per run: --watch, --set or --check"),
    ([LIBRARY, "--set"], EXIT_USAGE, "--set: needs KIND CHANNEL VALUE, got 0 argument(s); accepted: "
                                     "--set analog-out|binary-out CHANNEL VALUE"),
    ([LIBRARY, "--set", "analog-out", "1"], EXIT_USAGE, "--set: needs KIND CHANNEL VALUE, got 2 argument(s); "
                                                        "accepted: --set analog-out|binary-out CHANNEL VALUE"),
    ([LIBRARY, "--set", "analog-out", "1", "2", "--set", "binary-out", "1", "2"], EXIT_USAGE,
     "--set: given twice; accepted: one write per run"),
    ([LIBRARY, "--set", "analog-out", "1", "2", "--check"], EXIT_USAGE,
     "--set: cannot be combined with --watch or --check; accepted: one mode per run"),
    ([LIBRARY, "--set", "analog-out", "1", "2", "--watch"], EXIT_USAGE,
     "--set: cannot be combined with --watch or --check; accepted: one mode per run"),
    ([LIBRARY, "--set", "analog-in", "1", "1"], EXIT_USAGE,
     "--set KIND 'analog-in': not an output kind; accepted: analog-out or binary-out"),
    ([LIBRARY, "--set", "tray", "0", "1"], EXIT_USAGE,
     "--set KIND 'tray': not a channel kind; accepted: analog-out or binary-out"),
    ([LIBRARY, "--set", "analog-out", "4294967296", "1"], EXIT_USAGE,
     f"--set CHANNEL '4294967296': out of range; accepted: {INT32}"),
    ([LIBRARY, "--set", "analog-out", "2147483648", "1"], EXIT_USAGE,
     f"--set CHANNEL '2147483648': out of range; accepted: {INT32}"),
    ([LIBRARY, "--set", "binary-out", "-2147483649", "1"], EXIT_USAGE,
     f"--set CHANNEL '-2147483649': out of range; accepted: {INT32}"),
    ([LIBRARY, "--set", "analog-out", "1.0", "1"], EXIT_USAGE,
     f"--set CHANNEL '1.0': not a whole number; accepted: {INT32}"),
    ([LIBRARY, "--set", "analog-out", "0x1", "1"], EXIT_USAGE,
     f"--set CHANNEL '0x1': not a whole number; accepted: {INT32}"),
    ([LIBRARY, "--set", "analog-out", "1", "1e400"], EXIT_USAGE,
     f"--set VALUE '1e400': out of the range of a double; accepted: {DOUBLE}"),
    ([LIBRARY, "--set", "analog-out", "1", "-1e400"], EXIT_USAGE,
     f"--set VALUE '-1e400': out of the range of a double; accepted: {DOUBLE}"),
    ([LIBRARY, "--set", "analog-out", "1", "1e-400"], EXIT_USAGE,
     f"--set VALUE '1e-400': out of the range of a double; accepted: {DOUBLE}"),
    ([LIBRARY, "--set", "analog-out", "1", "x"], EXIT_USAGE, f"--set VALUE 'x': not a number; accepted: {DOUBLE}"),
    ([LIBRARY, "--set", "analog-out", "1", "1,5"], EXIT_USAGE, f"--set VALUE '1,5': not a number; accepted: {DOUBLE}"),
    ([LIBRARY, "--set", "analog-out", "1", ""], EXIT_USAGE, f"--set VALUE '': not a number; accepted: {DOUBLE}"),
    ([LIBRARY, "--set", "binary-out", "1", "3.7"], EXIT_USAGE,
     f"--set VALUE '3.7': not a whole number; accepted: {INT32}"),
    ([LIBRARY, "--set", "binary-out", "1", "2147483648"], EXIT_USAGE,
     f"--set VALUE '2147483648': out of range; accepted: {INT32}"),
    ([LIBRARY, "--set", "binary-out", "1", "nan"], EXIT_USAGE,
     f"--set VALUE 'nan': not a whole number; accepted: {INT32}"),
    # The panel command: its port, and one mode and one library per run.
    ([LIBRARY, "panel", "--port", "65536"], EXIT_USAGE,
     "panel --port '65536': out of range; accepted: a whole number from 0 to 65535"),
    ([LIBRARY, "panel", "--port", "-1"], EXIT_USAGE,
     "panel --port '-1': out of range; accepted: a whole number from 0 to 65535"),
    ([LIBRARY, "panel", "--port", "80.5"], EXIT_USAGE,
     "panel --port '80.5': not a whole number; accepted: a whole number from 0 to 65535"),
    ([LIBRARY, "--watch", "panel"], EXIT_USAGE,
     "panel: cannot be combined with --set, --watch, --check or --json; accepted: one mode per run"),
    ([LIBRARY, "--json", "panel"], EXIT_USAGE,
     "panel: cannot be combined with --set, --watch, --check or --json; accepted: one mode per run"),
    ([LIBRARY, "panel", "other.so"], EXIT_USAGE,
     "panel LIBRARY 'other.so': a second library; accepted: one library, before or after panel"),
    (["panel", "--library", ""], EXIT_USAGE,
     "panel LIBRARY '': an empty path; accepted: the path of a library, or none for the one beside the program"),
]

# (arguments, channel, value) of --set that the library takes as they are.
ANALOG_WRITES = [
    ("nan", "nan"), ("NaN", "nan"), ("inf", "inf"), ("-inf", "-inf"), ("Infinity", "inf"), ("1e308", 1e308),
    ("-0", -0.0), ("+2.5", 2.5), ("4.9e-324", 5e-324), ("-1e308", -1e308),
]
# analog-out k (default row) returns k * 2 with k read unsigned: the channel arrived unwrapped.
CHANNELS = [(-1, 8589934590.0), (2147483647, 4294967294.0), (-2147483648, 4294967296.0), (2, 4.0)]
# Output 0 drives the tray: what each value makes the recording library log.
TRAY_WRITES = [
    ("analog-out", "inf", "open"), ("analog-out", "-inf", "close"), ("analog-out", "nan", "close"),
    ("analog-out", "1e308", "open"), ("analog-out", "-0", "close"), ("analog-out", "0.9", "close"),
    ("binary-out", "1", "open"), ("binary-out", "-1", "close"), ("binary-out", "2147483647", "close"),
]


class ProbeArgumentsTest(TrayLogMixin, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.platform = os.environ.get("REDIVU_PROBE_PLATFORM", "linux")
        cls.runner = [os.environ["REDIVU_PROBE_RUNNER"]] if os.environ.get("REDIVU_PROBE_RUNNER") else []
        cls.library = os.environ["REDIVU_TRAY_RECORDING_LIBRARY"]

    def probe(self, arguments, stdout_path=None):
        """(status, stdout, stderr); output goes through files, which Wine's
        service processes may inherit without making this wait."""
        command = self.runner + [os.environ["REDIVU_PROBE"]] + [
            self.library if argument == LIBRARY else argument for argument in arguments]
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            if stdout_path:
                with open(stdout_path, "wb") as target:
                    status = subprocess.run(command, stdout=target, stderr=err, timeout=PROCESS_TIMEOUT).returncode
            else:
                status = subprocess.run(command, stdout=out, stderr=err, timeout=PROCESS_TIMEOUT).returncode
            out.seek(0)
            err.seek(0)
            return status, out.read().decode("utf-8"), err.read().decode("utf-8").replace("\r\n", "\n")

    def check_refused(self, index, arguments, status, expected, run):
        shown = f"row {index}: {arguments}"
        actual_status, out, err = run
        first = err.split("\n", 1)[0]
        self.assertEqual(actual_status, status, f"{shown}: status {actual_status}, stderr {err[:300]!r}")
        if isinstance(expected, re.Pattern):
            self.assertRegex(first, expected, shown)
        else:
            self.assertEqual(first, PROGRAM + expected, shown)
        self.assertEqual(out, "", shown)
        if status == EXIT_USAGE:
            # The one line, then the one hint, and nothing else.
            self.assertEqual(err.split("\n")[1:], [HELP_HINT, ""], shown)

    def test_refused_arguments(self):
        for index, (arguments, status, expected) in enumerate(REFUSED):
            with self.subTest(row=index, arguments=arguments):
                self.check_refused(index, arguments, status, expected, self.probe(arguments))
        self.assertEqual(self.tray_commands(), [])

    def test_libraries_that_cannot_serve(self):
        with tempfile.TemporaryDirectory() as folder:
            not_a_library = os.path.join(folder, "notes.dll")
            with open(not_a_library, "w") as notes:
                notes.write("not a library\n")
            absent = os.path.join(folder, "absent.dll")
            rows = [([absent], EXIT_NOT_LOADED, re.compile(r"^redivu-probe: cannot load .*absent\.dll: \S")),
                    ([not_a_library], EXIT_NOT_LOADED, re.compile(r"^redivu-probe: cannot load .*notes\.dll: \S"))]
            if self.platform == "windows":
                rows.append((["C:\\windows\\system32\\kernel32.dll"], EXIT_MISSING,
                             re.compile(r"^redivu-probe: .*kernel32\.dll lacks 10 export\(s\) this needs: std")))
            else:
                rows.append(([os.environ["REDIVU_PARTIAL_LIBRARY"]], EXIT_MISSING,
                             re.compile(r"^redivu-probe: .*libredivu_partial\.so lacks 9 export\(s\) this needs: ")))
            for index, (arguments, status, expected) in enumerate(rows):
                with self.subTest(row=index, arguments=arguments):
                    run = self.probe(arguments)
                    self.check_refused(index, arguments, status, expected, run)
                    # The system's reason is complete: no unfilled insert such as %1.
                    self.assertNotIn("%1", run[2], f"row {index}")

    def test_a_path_starting_with_a_slash_is_a_library(self):
        status, out, err = self.probe([LIBRARY, "--json", "--max", "1"])
        self.assertEqual(status, EXIT_SUCCESS, err)
        self.assertTrue(self.library.startswith("/"))
        self.assertIn("titre Brizane", json.loads(out)["title"])

    def test_a_path_outside_the_code_page_is_loaded_and_shown(self):
        with tempfile.TemporaryDirectory() as folder:
            named = os.path.join(folder, "donn\u00e9es \u6e2c\u5b9a")
            os.mkdir(named)
            library = os.path.join(named, os.path.basename(self.library))
            shutil.copy(self.library, library)
            status, out, err = self.probe([library, "--json", "--max", "1"])
            self.assertEqual(status, EXIT_SUCCESS, err)
            self.assertIn("donn\u00e9es \u6e2c\u5b9a", json.loads(out)["library"])
            absent = os.path.join(named, "absent \u00e9.dll")
            status, _, err = self.probe([absent])
            self.assertEqual(status, EXIT_NOT_LOADED, err)
            self.assertIn("donn\u00e9es \u6e2c\u5b9a", err)
            self.assertIn("absent \u00e9.dll", err)

    def test_output_that_cannot_be_written(self):
        if not os.path.exists("/dev/full"):
            self.skipTest("no /dev/full on this machine")
        for index, arguments in enumerate(([LIBRARY], [LIBRARY, "--watch", "--count", "0", "--interval", "1"])):
            with self.subTest(row=index, arguments=arguments):
                status, _, err = self.probe(arguments, stdout_path="/dev/full")
                self.assertEqual(status, EXIT_FAILURE, f"row {index}: {err!r}")
                self.assertRegex(err.split("\n", 1)[0], r"^redivu-probe: cannot write the output: \S", f"row {index}")

    def test_every_double_spelling_reaches_the_library(self):
        for index, (typed, shown) in enumerate(ANALOG_WRITES):
            with self.subTest(row=index, value=typed):
                status, out, err = self.probe([LIBRARY, "--json", "--set", "analog-out", "1", typed])
                self.assertEqual(status, EXIT_SUCCESS, f"row {index}: {err}")
                written = json.loads(out)
                self.assertEqual((written["value"], written["result"]), (typed, 1.0), f"row {index}")
        self.assertEqual(self.tray_commands(), [])

    def test_every_int32_channel_reaches_the_library_unwrapped(self):
        for index, (channel, result) in enumerate(CHANNELS):
            with self.subTest(row=index, channel=channel):
                status, out, err = self.probe([LIBRARY, "--json", "--set", "analog-out", str(channel), "0"])
                self.assertEqual(status, EXIT_SUCCESS, f"row {index}: {err}")
                self.assertEqual(json.loads(out)["result"], result, f"row {index}: {out}")
        self.assertEqual(self.tray_commands(), [])

    def test_tray_values_arrive_as_typed(self):
        for index, (kind, value, command) in enumerate(TRAY_WRITES):
            with self.subTest(row=index, kind=kind, value=value):
                status, _, err = self.probe([LIBRARY, "--set", kind, "0", value])
                self.assertEqual(status, EXIT_SUCCESS, f"row {index}: {err}")
        self.assertEqual(self.tray_commands(), [command for _, _, command in TRAY_WRITES])


if __name__ == "__main__":
    unittest.main()
