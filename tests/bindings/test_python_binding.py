"""The Python module against the Linux library: every signature against the
public header, every Driver method against the shared expectation tables."""
import ctypes
import os
import re
import tempfile
import unittest

import expected_tables
import redivu_syst_kv

HEADER_DECLARATION = re.compile(
    r"REDIVU_API\s+(double|int32_t|const char \*)\s*REDIVU_(STDCALL|CDECL)\s+(\w+)\(([^)]*)\);")
HEADER_TYPES = {"double": ctypes.c_double, "int32_t": ctypes.c_int32, "const char *": ctypes.c_char_p}
CONVENTION_PREFIXES = {"STDCALL": "std", "CDECL": "c"}


def header_declarations():
    with open(os.environ["REDIVU_HEADER"], encoding="utf-8") as header:
        source = header.read()
    declarations = {}
    for result, convention, name, parameters in HEADER_DECLARATION.findall(source):
        arguments = tuple(HEADER_TYPES[p.strip().rsplit(" ", 1)[0]]
                          for p in parameters.split(",") if p.strip() not in ("", "void"))
        declarations[name] = (CONVENTION_PREFIXES[convention], HEADER_TYPES[result], arguments)
    return declarations


def definition_names():
    with open(os.environ["REDIVU_MODULE_DEFINITION"], encoding="ascii") as definition:
        return {m.group(1) for m in re.finditer(r"^\s+([a-z]+)\s+@\d+", definition.read(), re.M)}


class SignatureTest(unittest.TestCase):
    def test_names_are_those_of_the_module_definition(self):
        self.assertEqual(set(redivu_syst_kv.SIGNATURES), definition_names())

    def test_every_signature_matches_the_header(self):
        declarations = header_declarations()
        self.assertEqual(len(declarations), 44)
        for name, signature in redivu_syst_kv.SIGNATURES.items():
            with self.subTest(name=name):
                self.assertEqual(signature, declarations[name])

    def test_every_export_is_bound_with_its_types(self):
        driver = redivu_syst_kv.Driver(os.environ["REDIVU_LIBRARY"])
        for name, (_, result, arguments) in redivu_syst_kv.SIGNATURES.items():
            with self.subTest(name=name):
                function = getattr(driver.exports, name)
                self.assertIs(function.restype, result)
                self.assertEqual(tuple(function.argtypes), arguments)


class DriverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tables = expected_tables.load()
        cls.driver = redivu_syst_kv.Driver(os.environ["REDIVU_LIBRARY"])

    def test_title_and_detail(self):
        self.assertEqual(self.driver.title, expected_tables.text_bytes(self.tables["title"]).decode("cp1252"))
        self.assertEqual(self.driver.detail, expected_tables.text_bytes(self.tables["detail"]).decode("cp1252"))

    def test_every_name(self):
        for row in self.tables["names"]:
            with self.subTest(kind=row["kind"], channel=row["channel"]):
                self.assertEqual(self.driver.name(row["kind"], row["channel"]),
                                 expected_tables.text_bytes(row).decode("cp1252"))

    def test_raw_names_keep_their_bytes_in_both_families(self):
        for row in self.tables["names"]:
            for prefix in ("std", "c"):
                name = prefix + expected_tables.NAME_EXPORTS[row["kind"]]
                with self.subTest(export=name, channel=row["channel"]):
                    self.assertEqual(getattr(self.driver.exports, name)(row["channel"]),
                                     expected_tables.text_bytes(row))

    def test_channels_lists_named_channels_in_order(self):
        for kind in expected_tables.KINDS:
            with self.subTest(kind=kind):
                expected = [(k, name.decode("cp1252")) for k, name in expected_tables.named_channels(self.tables, kind)]
                self.assertEqual(self.driver.channels(kind), expected)

    def test_channels_stops_at_max(self):
        self.assertEqual(self.driver.channels("analog-in", max_channels=2),
                         self.driver.channels("analog-in")[:2])
        self.assertEqual(self.driver.channels("analog-in", max_channels=0), [])

    def test_analog_input_defaults(self):
        for row in self.tables["analog_input_defaults"]:
            with self.subTest(channel=row["channel"]):
                value = self.driver.read("analog-in", row["channel"])
                self.assertIsInstance(value, float)
                self.assertEqual(expected_tables.double_bits(value), expected_tables.double_bits(row["value"]))
                self.assertEqual(self.driver.exports.cea(row["channel"]), row["rounded"])

    def test_binary_input_defaults(self):
        for row in self.tables["binary_input_defaults"]:
            with self.subTest(channel=row["channel"]):
                value = self.driver.read("binary-in", row["channel"])
                self.assertIsInstance(value, int)
                self.assertEqual(value, row["value"])

    def test_analog_output_writes(self):
        for row in expected_tables.safe_rows(self.tables["analog_outputs"]):
            with self.subTest(channel=row["channel"], value=row["value"]):
                self.assertEqual(self.driver.write("analog-out", row["channel"], row["value"]), row["result"])
                self.assertEqual(self.driver.exports.csadouble(float(row["channel"]), row["value"]), row["result"])

    def test_binary_output_writes(self):
        for row in expected_tables.safe_rows(self.tables["binary_outputs"]):
            with self.subTest(channel=row["channel"], value=row["value"]):
                self.assertEqual(self.driver.write("binary-out", row["channel"], row["value"]), row["result"])

    def test_all_double_binary_writes(self):
        for row in expected_tables.safe_rows(self.tables["binary_output_doubles"]):
            for name in ("stdsbdouble", "csbdouble"):
                with self.subTest(export=name, channel=row["channel"], value=row["value"]):
                    self.assertEqual(getattr(self.driver.exports, name)(row["channel"], row["value"]), row["result"])

    def test_all_double_channel_numbers_round(self):
        # Binary input names tell which channel a double selected.
        for row in self.tables["double_channels"]:
            with self.subTest(channel=row["channel"]):
                self.assertEqual(self.driver.exports.cnebdouble(row["channel"]),
                                 self.driver.exports.stdneb(row["selects"]))

    def test_reading_an_output_or_writing_an_input_is_refused(self):
        cases = [(self.driver.read, "analog-out"), (self.driver.read, "binary-out"),
                 (self.driver.write, "analog-in"), (self.driver.write, "binary-in"),
                 (self.driver.read, "analog"), (self.driver.name, "inputs")]
        for method, kind in cases:
            with self.subTest(method=method.__name__, kind=kind):
                arguments = (kind, 1, 1) if method == self.driver.write else (kind, 1)
                with self.assertRaises(ValueError):
                    method(*arguments)


class TrayRoutingTest(unittest.TestCase):
    """Against a build of the library whose tray commands go to a log file:
    the one place where a test may write output 0."""

    def setUp(self):
        self.log = tempfile.NamedTemporaryFile(prefix="redivu-tray-", delete=False)
        self.log.close()
        os.environ["REDIVU_TRAY_LOG"] = self.log.name
        self.driver = redivu_syst_kv.Driver(os.environ["REDIVU_TRAY_RECORDING_LIBRARY"])

    def tearDown(self):
        os.unlink(self.log.name)

    def commands(self):
        with open(self.log.name, encoding="ascii") as log:
            return log.read().split()

    def test_writes_reach_the_tray_only_on_channel_zero(self):
        tables = expected_tables.load()
        expected = []
        for kind, rows in (("analog-out", tables["analog_outputs"]), ("binary-out", tables["binary_outputs"])):
            for row in rows:
                self.driver.write(kind, row["channel"], row["value"])
                if row["tray"] != "none":
                    expected.append(row["tray"])
        self.assertEqual(self.commands(), expected)


if __name__ == "__main__":
    unittest.main()
