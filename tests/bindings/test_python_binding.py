"""The Python module against the Linux library: every signature against the
export list and the public header, every Driver method against the shared
expectation tables, and every argument a caller can give (against the
tray-recording library): taken exactly, or refused with an exception that
says why."""
import ctypes
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import expected_tables
import export_list
import redivu_syst_kv
from tray_log import TrayLogMixin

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


EXPORT_LIST_TYPES = {"real": ctypes.c_double, "int32": ctypes.c_int32, "constant_text": ctypes.c_char_p,
                     "text_copy": ctypes.c_char_p}
EXPORT_LIST_PREFIXES = {"stdcall": "std", "cdecl": "c"}


class SignatureTest(unittest.TestCase):
    def test_names_are_those_of_the_module_definition(self):
        self.assertEqual(set(redivu_syst_kv.SIGNATURES), definition_names())

    def test_every_signature_matches_the_export_list(self):
        rows = export_list.load()
        self.assertEqual(set(redivu_syst_kv.SIGNATURES), {row.name for row in rows})
        for index, row in enumerate(rows):
            with self.subTest(row=index, name=row.name):
                expected = (EXPORT_LIST_PREFIXES[row.convention], EXPORT_LIST_TYPES[row.result],
                            tuple(EXPORT_LIST_TYPES[p] for p in row.parameters))
                self.assertEqual(redivu_syst_kv.SIGNATURES[row.name], expected, f"row {index}: {row}")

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
                # Checked subclasses of the declared types: they refuse instead of wrapping.
                self.assertEqual(len(function.argtypes), len(arguments))
                for bound, declared in zip(function.argtypes, arguments):
                    self.assertTrue(issubclass(bound, declared), (bound, declared))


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


class TrayRecordingTestCase(TrayLogMixin, unittest.TestCase):
    """A driver on the build of the library whose tray commands go to the log."""

    def setUp(self):
        super().setUp()
        self.driver = redivu_syst_kv.Driver(os.environ["REDIVU_TRAY_RECORDING_LIBRARY"])


class TrayRoutingTest(TrayRecordingTestCase):
    """Against a build of the library whose tray commands go to a log file:
    the one place where a test may write output 0."""

    def test_writes_reach_the_tray_only_on_channel_zero(self):
        tables = expected_tables.load()
        expected = []
        for kind, rows in (("analog-out", tables["analog_outputs"]), ("binary-out", tables["binary_outputs"])):
            for row in rows:
                self.driver.write(kind, row["channel"], row["value"])
                if row["tray"] != "none":
                    expected.append(row["tray"])
        self.assertEqual(self.tray_commands(), expected)


INT32_RANGE = "an integer from -2147483648 to 2147483647"
NAN, INF = math.nan, math.inf

# (call on the driver, exception, message pattern): what each bad argument raises.
REFUSED = [
    (lambda d: d.write("analog-out", 2**32, 1.0), ValueError,
     "^channel 4294967296 does not fit the library's int32: " + INT32_RANGE + "$"),
    (lambda d: d.read("analog-in", 2**32 + 4), ValueError, "^channel 4294967300 does not fit"),
    (lambda d: d.read("analog-in", -2**31 - 1), ValueError, "^channel -2147483649 does not fit"),
    (lambda d: d.name("binary-out", 2**31), ValueError, "^channel 2147483648 does not fit"),
    (lambda d: d.read("analog-in", 4.0), TypeError, "^channel must be " + INT32_RANGE + ", not the float 4.0$"),
    (lambda d: d.read("analog-in", "4"), TypeError, "^channel must be .*, not str '4'$"),
    (lambda d: d.read("analog-in", None), TypeError, "^channel must be .*, not NoneType None$"),
    (lambda d: d.write("binary-out", 1, NAN), ValueError, "^value nan has no nearest int32"),
    (lambda d: d.write("binary-out", 1, INF), ValueError, "^value inf has no nearest int32"),
    (lambda d: d.write("binary-out", 1, -INF), ValueError, "^value -inf has no nearest int32"),
    (lambda d: d.write("binary-out", 1, 2147483647.5), ValueError,
     r"^value 2147483647.5 rounded to 2147483648 does not fit"),
    (lambda d: d.write("binary-out", 1, -2147483648.6), ValueError, r"^value -2147483648.6 rounded to -2147483649"),
    (lambda d: d.write("binary-out", 1, 1e300), ValueError, "^value 1e\\+300 rounded to"),
    (lambda d: d.write("binary-out", 1, 2**31), ValueError, "^value 2147483648 does not fit"),
    (lambda d: d.write("binary-out", 1, "1"), TypeError, "^value must be .*, not str '1'$"),
    (lambda d: d.write("analog-out", 1, 2**53 + 1), ValueError, "^value 9007199254740993 has no exact double"),
    (lambda d: d.write("analog-out", 1, 10**400), ValueError, "^value 1000.* has no exact double"),
    (lambda d: d.write("analog-out", 1, "2.5"), TypeError, "^value must be a float or an int, not str '2.5'$"),
    (lambda d: d.write("analog-out", 1, None), TypeError, "^value must be a float or an int, not NoneType"),
    (lambda d: d.write("analog-in", 1, 1.0), ValueError, "^analog-in is not an output kind"),
    (lambda d: d.read("binary-out", 1), ValueError, "^binary-out is not an input kind"),
    (lambda d: d.name("tray", 0), ValueError, "^unknown channel kind 'tray'"),
    (lambda d: d.channels("analog-in", -1), ValueError, "^max_channels -1 is negative"),
    (lambda d: d.channels("analog-in", 2**31), ValueError, "^max_channels 2147483648 does not fit"),
    (lambda d: d.channels("analog-in", 2.0), TypeError, "^max_channels must be"),
    # The raw exports refuse as well: ctypes reports the argument's position.
    (lambda d: d.exports.stdsad(2**32, 1.0), ctypes.ArgumentError, "^argument 1: ValueError: value 4294967296"),
    (lambda d: d.exports.csb(1, -2**31 - 1), ctypes.ArgumentError, "^argument 2: ValueError: value -2147483649"),
    (lambda d: d.exports.stdsadouble(2**53 + 1, 0.0), ctypes.ArgumentError, "^argument 1: ValueError: value 9007"),
    (lambda d: d.exports.cead(1.5), ctypes.ArgumentError, "^argument 1: TypeError: value must be"),
]

# (call, result, tray commands): what reaches the library, exactly.
TAKEN = [
    (lambda d: d.write("analog-out", -1, 0.0), 8589934590.0, []),           # k read unsigned: -1 arrived as -1
    (lambda d: d.write("analog-out", 2**31 - 1, 0.0), 4294967294.0, []),
    (lambda d: d.write("analog-out", -2**31, 0.0), 4294967296.0, []),
    (lambda d: d.write("analog-out", 2, 2**53), 4.0, []),
    (lambda d: d.write("analog-out", 0, INF), 4.444, ["open"]),
    (lambda d: d.write("analog-out", 0, -INF), 4.444, ["close"]),
    (lambda d: d.write("analog-out", 0, NAN), 4.444, ["close"]),
    (lambda d: d.write("analog-out", 0, 1e308), 4.444, ["open"]),
    (lambda d: d.write("analog-out", 0, -0.0), 4.444, ["close"]),
    (lambda d: d.write("analog-out", 0, 1), 4.444, ["open"]),
    (lambda d: d.write("binary-out", 0, 1), 1, ["open"]),
    (lambda d: d.write("binary-out", 0, 0.5), 0, ["close"]),                # ties to even
    (lambda d: d.write("binary-out", 0, 1.5), 2, ["close"]),
    (lambda d: d.write("binary-out", 0, 0.6), 1, ["open"]),                 # nearest, not truncated
    (lambda d: d.write("binary-out", 0, -0.5), 0, ["close"]),
    (lambda d: d.write("binary-out", 1, 3.7), 4, []),
    (lambda d: d.write("binary-out", 1, 2.5), 2, []),
    (lambda d: d.write("binary-out", 1, -2147483648.4), -2**31, []),
    (lambda d: d.write("binary-out", 1, True), 1, []),
    (lambda d: d.exports.stdsbdouble(0.0, 1.0), 1.0, ["open"]),
    (lambda d: d.exports.csadouble(0, NAN), 4.444, ["close"]),
    # An all-double channel outside int32 goes through and the library makes it -2**31: a default row, not the tray.
    (lambda d: d.exports.csadouble(2**32, 1.0), 4294967296.0, []),
    (lambda d: d.exports.stdsbdouble(float(2**32), 1.0), 1.0, []),
    (lambda d: d.exports.ceadouble(2**32), 2362232015.8, []),
    (lambda d: d.exports.cneadouble(2**32), b"", []),
]


class ArgumentTest(TrayRecordingTestCase):
    def test_refused_arguments_raise_and_say_why(self):
        for index, (call, exception, message) in enumerate(REFUSED):
            with self.subTest(row=index):
                with self.assertRaises(exception, msg=f"row {index}") as raised:
                    call(self.driver)
                self.assertIs(type(raised.exception), exception, f"row {index}")
                self.assertRegex(str(raised.exception), message, f"row {index}")
        self.assertEqual(self.tray_commands(), [])

    def test_taken_arguments_reach_the_library_exactly(self):
        expected_commands = []
        for index, (call, result, commands) in enumerate(TAKEN):
            with self.subTest(row=index):
                actual = call(self.driver)
                self.assertEqual(actual, result, f"row {index}: {actual!r}")
                self.assertIs(type(actual), type(result), f"row {index}")
            expected_commands += commands
        self.assertEqual(self.tray_commands(), expected_commands)


def library_found_in_layout(prelude, module, libraries):
    """(what find_library gives, a path relative to a new folder, and
    SYSTEM_LIBRARY_NAMES joined): the module copied to `module` and the Linux
    library to each of `libraries` (paths in a new folder), then imported by a
    Python that first runs `prelude`, which makes it believe it runs on
    another platform."""
    with tempfile.TemporaryDirectory() as folder:
        module_folder = os.path.join(folder, module)
        os.makedirs(module_folder)
        shutil.copy(redivu_syst_kv.__file__, module_folder)
        for library in libraries:
            os.makedirs(os.path.dirname(os.path.join(folder, library)), exist_ok=True)
            shutil.copy(os.environ["REDIVU_LIBRARY"], os.path.join(folder, library))
        script = (prelude + "; import redivu_syst_kv as m; "
                  "print(m.find_library()); print(' '.join(m.SYSTEM_LIBRARY_NAMES))")
        ran = subprocess.run([sys.executable, "-c", script], env=dict(os.environ, PYTHONPATH=module_folder),
                             capture_output=True, text=True, check=True)
        found, system_names = ran.stdout.splitlines()
        return os.path.relpath(found, folder) if os.path.isabs(found) else found, system_names


def multiarch_prelude(multiarch):
    """Python's MULTIARCH made `multiarch` before the module is imported."""
    return ("import sysconfig; real = sysconfig.get_config_var; "
            f"sysconfig.get_config_var = lambda name: {multiarch!r} if name == 'MULTIARCH' else real(name); "
            f"sysconfig.get_config_vars()['MULTIARCH'] = {multiarch!r}")


LINUX_SYSTEM_NAMES = "libredivu_syst_Kv.so libredivu_syst_Kv.so.1"
WHEEL, TREE = "site-packages", "share/redivu_syst_Kv/python"


class MacLibraryNameTest(unittest.TestCase):
    """On a Mac (sys.platform "darwin", set before the import: no Mac runs here)
    the module looks for the universal libredivu_syst_Kv.dylib beside itself
    (the macOS wheel), in the lib/ folder of an installed tree, and else asks
    the loader for that name; it never takes a Linux .so lying there."""

    def test_the_dylib_is_found_where_a_wheel_or_an_installed_tree_puts_it(self):
        rows = [  # (module folder, library files, what find_library gives)
            (WHEEL, ["site-packages/libredivu_syst_Kv.dylib", "site-packages/libredivu_syst_Kv.so"],
             "site-packages/libredivu_syst_Kv.dylib"),
            (TREE, ["lib/libredivu_syst_Kv.dylib"], "lib/libredivu_syst_Kv.dylib"),
            (TREE, ["lib/libredivu_syst_Kv.so"], "libredivu_syst_Kv.dylib"),
        ]
        for index, (module, libraries, expected) in enumerate(rows):
            with self.subTest(row=index):
                found, system_names = library_found_in_layout("import sys; sys.platform = 'darwin'", module,
                                                              libraries)
                self.assertEqual(found, expected, f"row {index}: {found}")
                self.assertEqual(system_names, "libredivu_syst_Kv.dylib", f"row {index}")


class Riscv64LibraryNameTest(unittest.TestCase):
    """On riscv64 Linux (Python's MULTIARCH "riscv64-linux-gnu", set before the
    import: no riscv64 Python runs here) the module looks for
    libredivu_syst_Kv.so beside itself (the manylinux_2_31_riscv64 wheel), in
    the lib/riscv64-linux-gnu folder of an installed tree (the tar.gz), and
    else asks the loader for the plain and the versioned name (the Debian
    packages); an installed tree's x86_64 folder is not its own."""

    def test_the_library_is_found_where_a_wheel_or_an_installed_tree_puts_it(self):
        rows = [  # (module folder, library files, what find_library gives)
            (WHEEL, ["site-packages/libredivu_syst_Kv.so"], "site-packages/libredivu_syst_Kv.so"),
            (TREE, ["lib/riscv64-linux-gnu/libredivu_syst_Kv.so"], "lib/riscv64-linux-gnu/libredivu_syst_Kv.so"),
            (TREE, ["lib/x86_64-linux-gnu/libredivu_syst_Kv.so", "lib/riscv64-linux-gnu/libredivu_syst_Kv.so"],
             "lib/riscv64-linux-gnu/libredivu_syst_Kv.so"),
            (TREE, ["lib/x86_64-linux-gnu/libredivu_syst_Kv.so"], "libredivu_syst_Kv.so"),
            (WHEEL, ["site-packages/libredivu_syst_Kv.so.1"], "libredivu_syst_Kv.so"),
        ]
        for index, (module, libraries, expected) in enumerate(rows):
            with self.subTest(row=index):
                found, system_names = library_found_in_layout(multiarch_prelude("riscv64-linux-gnu"), module,
                                                              libraries)
                self.assertEqual(found, expected, f"row {index}: {found}")
                self.assertEqual(system_names, LINUX_SYSTEM_NAMES, f"row {index}")


class MuslLibraryFolderTest(unittest.TestCase):
    """On a musl system (Alpine: Python's MULTIARCH is <processor>-linux-musl,
    set before the import: no musl Python runs here) the module takes the
    library beside itself (the musllinux wheel's), then an installed tree's
    lib/ (where the musl tar.gz puts it) or its multiarch folder of musl's
    name; a glibc tree's lib/x86_64-linux-gnu is not one of its folders. It
    reads no file's C library: which file is there is the wheel's or the
    tree's choice."""

    def test_the_library_is_found_where_a_musl_wheel_or_tree_puts_it(self):
        rows = [  # (musl multiarch, module folder, library files, what find_library gives)
            ("x86_64-linux-musl", WHEEL, ["site-packages/libredivu_syst_Kv.so", "lib/libredivu_syst_Kv.so"],
             "site-packages/libredivu_syst_Kv.so"),
            ("aarch64-linux-musl", WHEEL, ["site-packages/libredivu_syst_Kv.so"], "site-packages/libredivu_syst_Kv.so"),
            ("arm-linux-musleabihf", WHEEL, ["site-packages/libredivu_syst_Kv.so"],
             "site-packages/libredivu_syst_Kv.so"),
            ("x86_64-linux-musl", TREE, ["lib/libredivu_syst_Kv.so"], "lib/libredivu_syst_Kv.so"),
            ("aarch64-linux-musl", TREE, ["lib/aarch64-linux-musl/libredivu_syst_Kv.so"],
             "lib/aarch64-linux-musl/libredivu_syst_Kv.so"),
            ("arm-linux-musleabihf", TREE, ["lib/arm-linux-musleabihf/libredivu_syst_Kv.so"],
             "lib/arm-linux-musleabihf/libredivu_syst_Kv.so"),
            ("x86_64-linux-musl", TREE, ["lib/x86_64-linux-gnu/libredivu_syst_Kv.so"], "libredivu_syst_Kv.so"),
            ("aarch64-linux-musl", TREE, ["lib/x86_64-linux-musl/libredivu_syst_Kv.so"], "libredivu_syst_Kv.so"),
        ]
        for index, (multiarch, module, libraries, expected) in enumerate(rows):
            with self.subTest(row=index, multiarch=multiarch):
                found, system_names = library_found_in_layout(multiarch_prelude(multiarch), module, libraries)
                self.assertEqual(found, expected, f"row {index}: {found}")
                self.assertEqual(system_names, LINUX_SYSTEM_NAMES, f"row {index}")


class SystemLoaderTest(unittest.TestCase):
    """Driver() with no path and no library beside the module asks the system's
    loader: for the plain name, and for the versioned one that a runtime-only
    install (the Debian runtime package) has."""

    def test_no_path_finds_the_plain_or_the_versioned_name(self):
        for index, file_name in enumerate(("libredivu_syst_Kv.so", "libredivu_syst_Kv.so.1")):
            with self.subTest(row=index, file_name=file_name), tempfile.TemporaryDirectory() as folder:
                module_folder = os.path.join(folder, "module")
                library_folder = os.path.join(folder, "library")
                os.makedirs(module_folder)
                os.makedirs(library_folder)
                shutil.copy(redivu_syst_kv.__file__, module_folder)
                shutil.copy(os.environ["REDIVU_LIBRARY"], os.path.join(library_folder, file_name))
                script = "import redivu_syst_kv; d = redivu_syst_kv.Driver(); print(d.path); print(d.title)"
                env = dict(os.environ, PYTHONPATH=module_folder, LD_LIBRARY_PATH=library_folder)
                ran = subprocess.run([sys.executable, "-c", script], env=env, cwd=folder, capture_output=True,
                                     text=True, check=False)
                self.assertEqual(ran.returncode, 0, f"row {index}: {ran.stderr}")
                self.assertEqual(ran.stdout.splitlines(), [file_name, "titre Brizane"], f"row {index}")


class LoadErrorTest(unittest.TestCase):
    """Every way loading fails raises LibraryLoadError, an OSError, naming the path."""

    def test_every_failure_is_one_exception(self):
        with tempfile.TemporaryDirectory() as folder:
            not_a_library = os.path.join(folder, "notes.so")
            with open(not_a_library, "w") as notes:
                notes.write("not a library\n")
            other_machine = os.path.join(folder, "other_machine.so")
            shutil.copy(os.environ["REDIVU_TRAY_RECORDING_LIBRARY"], other_machine)
            with open(other_machine, "r+b") as elf:
                elf.seek(18)  # e_machine: 183, AArch64
                elf.write((183).to_bytes(2, "little"))
            other_class = os.path.join(folder, "other_class.so")
            shutil.copy(os.environ["REDIVU_TRAY_RECORDING_LIBRARY"], other_class)
            with open(other_class, "r+b") as elf:
                elf.seek(4)  # EI_CLASS: 1, 32-bit
                elf.write(b"\x01")
            partial = os.environ["REDIVU_PARTIAL_LIBRARY"]
            rows = [
                (os.path.join(folder, "absent.so"), "No such file", ()),
                (not_a_library, "", ()),
                (other_machine, "", ()),
                (other_class, "", ()),
                (partial, "lacks 42 of the 44 exports: ", tuple(sorted(set(redivu_syst_kv.SIGNATURES)
                                                                      - {"stdtitre", "cea"}))),
                ("", "an empty path", ()),
                (os.environ["REDIVU_LIBRARY"] + "\0.so", "null", ()),
            ]
            for index, (path, reason, missing) in enumerate(rows):
                with self.subTest(row=index, path=path):
                    with self.assertRaises(redivu_syst_kv.LibraryLoadError, msg=f"row {index}") as raised:
                        redivu_syst_kv.Driver(path)
                    self.assertIsInstance(raised.exception, OSError)
                    self.assertTrue(str(raised.exception).startswith(f"cannot load {path}: "), f"row {index}")
                    self.assertIn(reason, str(raised.exception), f"row {index}")
                    self.assertGreater(len(raised.exception.reason), 0, f"row {index}")
                    self.assertEqual(tuple(sorted(raised.exception.missing)), missing, f"row {index}")


if __name__ == "__main__":
    unittest.main()
