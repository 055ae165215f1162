"""The Pascal unit against the Linux library: a Free Pascal program compiled
against bindings/pascal/redivu_syst_Kv.pas calls all 44 exports through it,
and every printed result is checked against the shared expectation tables."""
import os
import re
import subprocess
import unittest

import expected_tables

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


if __name__ == "__main__":
    unittest.main()
