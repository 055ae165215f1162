"""The Pascal unit against the Linux library: a Free Pascal program compiled
against bindings/pascal/redivu_syst_Kv.pas calls all 44 exports through it,
and every printed result is checked against the shared expectation tables.
The unit's declarations are checked against the export list; its RedivuRound
and the range checks it asks of hosts, against the tray-recording library."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import expected_tables
import export_list

INT32_MIN = -2**31
LEADING_NUMBER = re.compile(r"\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")


def leading_number_as_int32(text):
    """A name read as a number, rounded to int32: 0 when it has no number."""
    match = LEADING_NUMBER.match(text)
    value = round(float(match.group(0))) if match else 0
    return value if -2**31 <= value < 2**31 else INT32_MIN


def widen_unsigned(n):
    return float(n & 0xFFFFFFFF)


def expected_text(data):
    return ("text", data)


def expected_double(value):
    return ("double", expected_tables.double_bits(value))


def expected_int(value):
    return ("int", value)


def build_calls(tables):
    """[(call line, expected result)] covering all 44 exports."""
    calls = []
    for prefix in ("std", "c"):
        calls.append((f"{prefix}titre", expected_text(expected_tables.text_bytes(tables["title"]))))
        calls.append((f"{prefix}detail", expected_text(expected_tables.text_bytes(tables["detail"]))))
        for row in tables["names"]:
            name = expected_tables.text_bytes(row)
            operation = expected_tables.NAME_EXPORTS[row["kind"]]
            k = row["channel"]
            calls.append((f"{prefix}{operation} {k}", expected_text(name)))
            calls.append((f"{prefix}{expected_tables.NAME_DOUBLE_EXPORTS[row['kind']]} {k}.0", expected_text(name)))
            if row["kind"] == "analog-in":
                calls.append((f"{prefix}nea {k}", expected_int(leading_number_as_int32(name.decode("cp1252")))))
            if row["kind"] == "analog-out":
                calls.append((f"{prefix}nsa {k}", expected_text(name)))
        for row in tables["analog_input_defaults"]:
            k = row["channel"]
            calls.append((f"{prefix}ead {k}", expected_double(row["value"])))
            calls.append((f"{prefix}eadouble {k}.0", expected_double(row["value"])))
            calls.append((f"{prefix}ea {k}", expected_int(row["rounded"])))
        for row in tables["binary_input_defaults"]:
            k = row["channel"]
            calls.append((f"{prefix}eb {k}", expected_int(row["value"])))
            calls.append((f"{prefix}ebdouble {k}.0", expected_double(widen_unsigned(row["value"]))))
        for row in expected_tables.safe_rows(tables["analog_outputs"]):
            k, v = row["channel"], row["value"]
            calls.append((f"{prefix}sad {k} {v!r}", expected_double(row["result"])))
            calls.append((f"{prefix}sadouble {k}.0 {v!r}", expected_double(row["result"])))
        for row in expected_tables.safe_rows(tables["analog_output_integers"]):
            calls.append((f"{prefix}sa {row['channel']} {row['value']}", expected_int(row["result"])))
        for row in expected_tables.safe_rows(tables["binary_outputs"]):
            calls.append((f"{prefix}sb {row['channel']} {row['value']}", expected_int(row["result"])))
        for row in expected_tables.safe_rows(tables["binary_output_doubles"]):
            calls.append((f"{prefix}sbdouble {row['channel']!r} {row['value']!r}", expected_double(row["result"])))
    return calls


def parse_result(line):
    kind, _, rest = line.partition(" ")
    if kind == "double":
        return ("double", int(rest, 16))
    if kind == "int":
        return ("int", int(rest))
    if kind == "text":
        hex_bytes, count, utf8 = (rest.split(" ", 2) + [""])[:3]
        data = bytes.fromhex(hex_bytes)
        return ("text", data, int(count), utf8)
    return (line,)


class PascalUnitTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.calls = build_calls(expected_tables.load())
        run = subprocess.run([os.environ["REDIVU_PASCAL_CALLER"]], check=True, capture_output=True,
                             input="\n".join(line for line, _ in cls.calls) + "\n", text=True, encoding="utf-8")
        cls.results = run.stdout.splitlines()

    def test_every_export_is_called(self):
        with open(os.environ["REDIVU_MODULE_DEFINITION"], encoding="ascii") as definition:
            exported = set(re.findall(r"^\s+([a-z]+)\s+@\d+", definition.read(), re.M))
        self.assertEqual({line.split()[0] for line, _ in self.calls}, exported)

    def test_one_result_per_call(self):
        self.assertEqual(len(self.results), len(self.calls))

    def test_every_result(self):
        for (line, expected), printed in zip(self.calls, self.results):
            with self.subTest(call=line):
                result = parse_result(printed)
                if expected[0] == "text":
                    self.assertEqual(result[0], "text", printed)
                    _, data, count, utf8 = result
                    self.assertEqual(data, expected[1])
                    self.assertEqual(count, len(expected[1]), "count before the text")
                    self.assertEqual(utf8, expected[1].decode("cp1252"), "RedivuUtf8")
                else:
                    self.assertEqual(result, expected)


PASCAL_DECLARATION = re.compile(
    r"^function (\w+)(?:\(([^)]*)\))?: (\w+); (\{\$IFDEF WIN32\}stdcall;\{\$ELSE\}cdecl;\{\$ENDIF\}|cdecl;) "
    r"external RedivuLibrary;", re.M)
PASCAL_TYPES = {"Int32": "int32", "Double": "real", "PAnsiChar": "text"}
PASCAL_CONVENTIONS = {"cdecl;": "cdecl"}


class DeclarationTest(unittest.TestCase):
    def test_every_declaration_matches_the_export_list(self):
        with open(os.environ["REDIVU_PASCAL_UNIT"], encoding="utf-8") as unit:
            declared = {}
            for name, parameters, result, convention in PASCAL_DECLARATION.findall(unit.read()):
                types = tuple(PASCAL_TYPES[p.split(":")[1].strip()] for p in parameters.split(";") if p.strip())
                declared[name] = (PASCAL_CONVENTIONS.get(convention, "stdcall"), PASCAL_TYPES[result], types)
        rows = export_list.load()
        self.assertEqual(set(declared), {row.name for row in rows})
        for index, row in enumerate(rows):
            with self.subTest(row=index, name=row.name):
                result = "text" if row.result in ("constant_text", "text_copy") else row.result
                self.assertEqual(declared[row.name], (row.convention, result, row.parameters), f"row {index}")


# (call line, printed result): RedivuRound against the library's rule, and
# Int64 arguments outside Int32 refused by the range checks before any call.
ROUNDING = [(v, round(v)) for v in (0.5, 1.5, 2.5, 3.5, -0.5, -1.5, -2.5, 0.49999999999999994, 2.7, -2.7,
                                    2147483647.4, -2147483648.5, -2147483648.4, 1048575.5, 1048574.5)]
ROUNDING += [(v, None) for v in ("nan", "inf", "-inf", "2147483647.5", "-2147483648.6", "1e300", "-1e300")]
CHECKED_CALLS = [
    ("stdsb 4294967296 1", "refused ERangeError", []),      # would wrap to channel 0, the tray
    ("csb 0 4294967297", "refused ERangeError", []),        # would wrap to 1: open
    ("stdsa -2147483649 0", "refused ERangeError", []),
    ("cnead 2147483648", "refused ERangeError", []),
    ("stdsb 0 1", "int 1", ["open"]),
    ("stdsb -2147483648 7", "int 7", []),
    ("csad 0 -0.0", "double " + format(expected_tables.double_bits(4.444), "016X"), ["close"]),
]


class CheckedArgumentTest(unittest.TestCase):
    def run_caller(self, lines):
        with tempfile.TemporaryDirectory() as folder:
            # The caller was linked against the library and asks for its SONAME
            # (libredivu_syst_Kv.so.1): here, the tray-recording build.
            shutil.copy(os.environ["REDIVU_TRAY_RECORDING_LIBRARY"],
                        os.path.join(folder, os.environ["REDIVU_LIBRARY_SONAME"]))
            log = os.path.join(folder, "tray.log")
            open(log, "w").close()
            env = dict(os.environ, LD_LIBRARY_PATH=folder, REDIVU_TRAY_LOG=log)
            run = subprocess.run([os.environ["REDIVU_PASCAL_CALLER"]], check=True, capture_output=True, env=env,
                                 input="\n".join(lines) + "\n", text=True)
            with open(log, encoding="ascii") as commands:
                return run.stdout.splitlines(), commands.read().split()

    def test_round_is_the_library_rule_and_refuses_what_does_not_fit(self):
        printed, _ = self.run_caller([f"round {value!r}" if isinstance(value, float) else f"round {value}"
                                      for value, _ in ROUNDING])
        self.assertEqual(len(printed), len(ROUNDING))
        for index, ((value, expected), line) in enumerate(zip(ROUNDING, printed)):
            with self.subTest(row=index, value=value):
                self.assertEqual(line, "refused ERangeError" if expected is None else f"int {expected}",
                                 f"row {index}: {value!r}")

    def test_int64_arguments_outside_int32_never_reach_the_library(self):
        printed, commands = self.run_caller([line for line, _, _ in CHECKED_CALLS])
        self.assertEqual(len(printed), len(CHECKED_CALLS))
        for index, ((line, expected, _), actual) in enumerate(zip(CHECKED_CALLS, printed)):
            with self.subTest(row=index, call=line):
                self.assertEqual(actual, expected, f"row {index}")
        self.assertEqual(commands, [command for _, _, expected in CHECKED_CALLS for command in expected])


if __name__ == "__main__":
    unittest.main()
