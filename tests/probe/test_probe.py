"""redivu-probe end to end, against the Linux library, a build of it whose
tray commands go to a log file (the only library a test may write output 0
of), and a library that lacks most exports."""
import json
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from tray_log import TrayLogMixin

sys.path.insert(0, os.environ["REDIVU_BINDING_TESTS"])
import expected_tables  # noqa: E402

EXIT_SUCCESS, EXIT_USAGE, EXIT_NOT_LOADED, EXIT_MISSING = 0, 2, 3, 4
EXPORT_COUNT = 44
HIDE_CURSOR, SHOW_CURSOR = "\x1b[?25l", "\x1b[?25h"
CURSOR_UP = re.compile(r"\x1b\[(\d+)A")
# The exports the default view, --watch and --set need.
VIEW_EXPORTS = {"stdtitre", "stddetail", "stdnead", "stdnsad", "stdneb", "stdnsb", "stdead", "stdeb", "stdsad",
                "stdsb"}
WRITE_EXPORTS = {"stdsa", "stdsad", "stdsadouble", "stdsb", "stdsbdouble", "csa", "csad", "csadouble", "csb",
                 "csbdouble"}
PROCESS_TIMEOUT = 20


def probe(*arguments, library=None):
    command = [os.environ["REDIVU_PROBE"]] + ([library] if library else []) + list(arguments)
    return subprocess.run(command, capture_output=True, timeout=PROCESS_TIMEOUT)


def probe_processor():
    """The processor the probe is built for, as its ELF header gives it."""
    with open(os.environ["REDIVU_PROBE"], "rb") as program:
        header = program.read(52)
    machine = struct.unpack_from("<H", header, 18)[0]
    hard_float = machine == 40 and struct.unpack_from("<I", header, 36)[0] & 0x400
    return {62: "x86_64", 183: "aarch64", 243: "riscv64", 40: "armhf" if hard_float else "armel"}[machine]


def elf_needing(machine, *needed):
    """A 64-bit little-endian Linux shared object of this machine and no code:
    an ELF header, one PT_LOAD mapping the whole file, and the PT_DYNAMIC of a
    dynamic section naming `needed` (DT_NEEDED) in its string table."""
    header_size, program_entry, base = 64, 56, 0x10000
    dynamic_at = header_size + 2 * program_entry
    strings = b"\0"
    entries = []
    for name in needed:
        entries.append((1, len(strings)))
        strings += name.encode("ascii") + b"\0"
    strings_at = dynamic_at + 16 * (len(entries) + 3)
    entries += [(5, base + strings_at), (10, len(strings)), (0, 0)]
    dynamic = b"".join(struct.pack("<QQ", tag, value) for tag, value in entries)
    size = strings_at + len(strings)
    header = b"\x7fELF\x02\x01\x01\x00" + bytes(8) + struct.pack("<HHIQQQIHHHHHH", 3, machine, 1, 0, header_size,
                                                                     0, 0, header_size, program_entry, 2, 0, 0, 0)
    load = struct.pack("<IIQQQQQQ", 1, 4, 0, base, base, size, size, 0x1000)
    dynamic_header = struct.pack("<IIQQQQQQ", 2, 4, dynamic_at, base + dynamic_at, base + dynamic_at, len(dynamic),
                                 len(dynamic), 8)
    return header + load + dynamic_header + dynamic + strings


def as_int32(n):
    n &= 0xFFFFFFFF
    return n - 2**32 if n >= 2**31 else n


class ProbeTest(TrayLogMixin, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tables = expected_tables.load()
        cls.library = os.environ["REDIVU_LIBRARY"]
        cls.recording = os.environ["REDIVU_TRAY_RECORDING_LIBRARY"]
        cls.partial = os.environ["REDIVU_PARTIAL_LIBRARY"]
        readings = json.loads(subprocess.run([os.environ["REDIVU_RECORDED_READINGS"]], check=True,
                                             capture_output=True).stdout)
        binary_defaults = {row["channel"]: row["value"] for row in cls.tables["binary_input_defaults"]}
        # The inputs the recording library shows: its fixed readings and the defaults.
        cls.recorded_inputs = {
            "analog-in": {0: float(as_int32(readings["tick_count"])), 1: float(readings["second"]),
                          2: float(readings["millisecond"]), 3: float(readings["caps_lock"])},
            "binary-in": {0: readings["caps_lock"], 1: binary_defaults[1]},
        }
        with open(os.environ["REDIVU_MODULE_DEFINITION"], encoding="ascii") as definition:
            cls.export_names = re.findall(r"^\s+([a-z]+)\s+@\d+", definition.read(), re.M)

    def named(self, kind):
        return [(k, name.decode("cp1252")) for k, name in expected_tables.named_channels(self.tables, kind)]

    # The default view ---------------------------------------------------

    def test_view_shows_texts_names_and_input_values(self):
        run = probe(library=self.recording)
        self.assertEqual(run.returncode, EXIT_SUCCESS, run.stderr)
        lines = run.stdout.decode("utf-8").splitlines()
        self.assertEqual(lines[0], expected_tables.text_bytes(self.tables["title"]).decode("cp1252"))
        self.assertEqual(lines[1], expected_tables.text_bytes(self.tables["detail"]).decode("cp1252"))
        self.assertEqual(lines[2], "library: " + self.recording)
        for kind in expected_tables.KINDS:
            for k, name in self.named(kind):
                with self.subTest(kind=kind, channel=k):
                    pattern = rf"^\s+{k}\s+{re.escape(name)}"
                    if kind in self.recorded_inputs:
                        value = self.recorded_inputs[kind][k]
                        shown = repr(value).removesuffix(".0") if isinstance(value, float) else str(value)
                        pattern += rf"\s+{re.escape(shown)}"
                    matching = [line for line in lines if re.match(pattern + "$", line)]
                    self.assertEqual(len(matching), 1, f"{pattern!r} in\n" + "\n".join(lines))

    def test_view_json_has_every_named_channel(self):
        run = probe("--json", library=self.recording)
        self.assertEqual(run.returncode, EXIT_SUCCESS, run.stderr)
        view = json.loads(run.stdout)
        # Each kind under its own name, as the command line and the bindings call it.
        self.assertEqual(sorted(key for key in view if key not in ("library", "title", "detail")),
                         ["analog-in", "analog-out", "binary-in", "binary-out"])
        for kind in ("analog-in", "analog-out", "binary-in", "binary-out"):
            key = kind
            with self.subTest(kind=kind):
                self.assertEqual([(row["channel"], row["name"]) for row in view[key]], self.named(kind))
                if kind in self.recorded_inputs:
                    self.assertEqual({row["channel"]: row["value"] for row in view[key]}, self.recorded_inputs[kind])
                else:
                    self.assertTrue(all("value" not in row for row in view[key]))

    def test_texts_reach_the_terminal_as_utf8(self):
        run = probe(library=self.library)
        accented = [row for row in self.tables["names"] if b"\xe9" in expected_tables.text_bytes(row)]
        self.assertTrue(accented)
        for row in accented:
            self.assertIn(expected_tables.text_bytes(row).decode("cp1252").encode("utf-8"), run.stdout)
        self.assertNotIn(b"\xe9", run.stdout.replace("é".encode("utf-8"), b""))

    def test_max_limits_each_table(self):
        for limit in (0, 1, 2):
            with self.subTest(max=limit):
                view = json.loads(probe("--json", "--max", str(limit), library=self.library).stdout)
                for key in ("analog-in", "analog-out", "binary-in", "binary-out"):
                    self.assertEqual([row["channel"] for row in view[key]],
                                     list(range(min(limit, len(view[key]) if limit else 0))))
                self.assertEqual(len(view["analog-in"]), min(limit, len(self.named("analog-in"))))

    def test_default_library_is_the_one_beside_the_program(self):
        with tempfile.TemporaryDirectory() as folder:
            shutil.copy(os.environ["REDIVU_PROBE"], folder)
            shutil.copy(self.recording, os.path.join(folder, "libredivu_syst_Kv.so"))
            run = subprocess.run([os.path.join(folder, "redivu-probe"), "--json"], capture_output=True,
                                 cwd="/", timeout=PROCESS_TIMEOUT)
            self.assertEqual(run.returncode, EXIT_SUCCESS, run.stderr)
            view = json.loads(run.stdout)
            self.assertEqual(view["library"], os.path.join(folder, "libredivu_syst_Kv.so"))
            self.assertEqual(view["analog-in"][0]["value"], self.recorded_inputs["analog-in"][0])

    # --set --------------------------------------------------------------

    def test_set_prints_what_the_library_returned(self):
        cases = [("analog-out", row["channel"], repr(row["value"]), row["result"])
                 for row in expected_tables.safe_rows(self.tables["analog_outputs"])]
        cases += [("binary-out", row["channel"], str(row["value"]), row["result"])
                  for row in expected_tables.safe_rows(self.tables["binary_outputs"])]
        for kind, channel, value, result in cases:
            with self.subTest(kind=kind, channel=channel, value=value):
                run = probe("--set", kind, str(channel), value, "--json", library=self.recording)
                self.assertEqual(run.returncode, EXIT_SUCCESS, run.stderr)
                written = json.loads(run.stdout)
                self.assertEqual(written["result"], result)
                self.assertEqual(written["channel"], channel)
                self.assertEqual(written["function"], "stdsad" if kind == "analog-out" else "stdsb")
                text = probe("--set", kind, str(channel), value, library=self.recording).stdout.decode("utf-8")
                # The channel's name in brackets, or the mark of an unnamed channel the panel shows too.
                name = dict(self.named(kind)).get(channel)
                shown = f"({name})" if name else "(no name)"
                self.assertTrue(text.startswith(f"{kind} {channel} {shown} <- {value}: "), text)
                self.assertRegex(text.strip(), r": \w+ returned ")
        self.assertEqual(self.tray_commands(), [])

    def test_set_on_output_zero_drives_the_tray_when_asked(self):
        rows = [("analog-out", row) for row in self.tables["analog_outputs"] if row["tray"] != "none"]
        rows += [("binary-out", row) for row in self.tables["binary_outputs"] if row["tray"] != "none"]
        for kind, row in rows:
            value = repr(row["value"]) if kind == "analog-out" else str(row["value"])
            run = probe("--set", kind, "0", value, "--json", library=self.recording)
            self.assertEqual(run.returncode, EXIT_SUCCESS, run.stderr)
            self.assertEqual(json.loads(run.stdout)["result"], row["result"])
        self.assertEqual(self.tray_commands(), [row["tray"] for _, row in rows])

    def test_set_refuses_bad_values(self):
        for arguments in (["analog-in", "1", "1"], ["binary-out", "1", "x"], ["analog-out", "z", "1"]):
            with self.subTest(arguments=arguments):
                run = probe("--set", *arguments, library=self.recording)
                self.assertEqual(run.returncode, EXIT_USAGE)
                self.assertIn(b"--set", run.stderr)
                self.assertEqual(run.stdout, b"")
        self.assertEqual(self.tray_commands(), [])

    # --check ------------------------------------------------------------

    def test_check_finds_and_calls_all_exports(self):
        run = probe("--check", "--json", library=self.library)
        self.assertEqual(run.returncode, EXIT_SUCCESS, run.stderr)
        report = json.loads(run.stdout)
        self.assertEqual(report["found"], EXPORT_COUNT)
        self.assertEqual(report["missing"], [])
        self.assertFalse(report["tray_allowed"])
        self.assertEqual([entry["name"] for entry in report["exports"]], self.export_names)
        names = {(row["kind"], row["channel"]): row for row in self.tables["names"]}
        for entry in report["exports"]:
            with self.subTest(export=entry["name"]):
                self.assertTrue(entry["call"].startswith(entry["name"] + "("))
                if isinstance(entry["result"], dict):
                    # Every text's count before it matches its length.
                    self.assertEqual(entry["result"]["count"], entry["result"]["bytes"])
        title = next(e for e in report["exports"] if e["name"] == "stdtitre")["result"]
        self.assertEqual(title["text"], expected_tables.text_bytes(self.tables["title"]).decode("cp1252"))
        # Every call names channel 1, the harmless one of every kind.
        name = next(e for e in report["exports"] if e["name"] == "cnead")["result"]
        self.assertEqual(name["text"], expected_tables.text_bytes(names[("analog-in", 1)]).decode("cp1252"))
        for entry in report["exports"]:
            self.assertRegex(entry["call"], r"^[a-z]+\((|1(\.0)?|1(\.0)?, 0(\.0)?)\)$", entry["name"])

    def test_check_never_writes_output_zero_unless_allowed(self):
        for arguments in (["--check"], ["--check", "--json"]):
            with self.subTest(arguments=arguments):
                run = probe(*arguments, library=self.recording)
                self.assertEqual(run.returncode, EXIT_SUCCESS, run.stderr)
        self.assertEqual(self.tray_commands(), [])
        report = json.loads(probe("--check", "--json", library=self.recording).stdout)
        for entry in report["exports"]:
            if entry["name"] in WRITE_EXPORTS:
                self.assertNotRegex(entry["call"], r"\(0(\.0)?,", entry["call"])

    def test_check_with_allow_tray_closes_the_tray_once_per_write_export(self):
        run = probe("--check", "--allow-tray", library=self.recording)
        self.assertEqual(run.returncode, EXIT_SUCCESS, run.stderr)
        self.assertIn(b"tray writes allowed", run.stdout)
        self.assertEqual(self.tray_commands(), ["close"] * len(WRITE_EXPORTS))

    def test_check_lists_missing_exports(self):
        run = probe("--check", library=self.partial)
        self.assertEqual(run.returncode, EXIT_MISSING)
        lines = run.stdout.decode("utf-8").splitlines()
        missing = [line.split()[1] for line in lines if line.strip().startswith("MISSING")]
        found = [line.split()[1] for line in lines if line.strip().startswith("found")]
        self.assertEqual(sorted(found), ["cea", "stdtitre"])
        self.assertEqual(sorted(missing + found), sorted(self.export_names))
        self.assertEqual(lines[-1], f"2 of {EXPORT_COUNT} exports found")

    # Errors -------------------------------------------------------------

    def test_view_names_the_missing_exports(self):
        for arguments in ([], ["--watch", "--count", "1"], ["--set", "binary-out", "1", "1"]):
            with self.subTest(arguments=arguments):
                run = probe(*arguments, library=self.partial)
                self.assertEqual(run.returncode, EXIT_MISSING)
                message = run.stderr.decode("utf-8")
                self.assertIn(self.partial, message)
                named = set(re.findall(r"\b(std[a-z]+|c[a-z]+)\b", message.split(":", 2)[-1]))
                self.assertEqual(named & (VIEW_EXPORTS | {"cea"}), VIEW_EXPORTS - {"stdtitre"})

    def test_unloadable_library_names_path_and_reason(self):
        with tempfile.TemporaryDirectory() as folder:
            not_a_library = os.path.join(folder, "notes.txt")
            with open(not_a_library, "w") as notes:
                notes.write("not a library\n")
            cases = [(os.path.join(folder, "absent.so"), "No such file"), (not_a_library, "")]
            for path, reason in cases:
                with self.subTest(path=path):
                    run = probe(library=path)
                    self.assertEqual(run.returncode, EXIT_NOT_LOADED)
                    message = run.stderr.decode("utf-8")
                    self.assertIn(f"cannot load {path}: ", message)
                    self.assertGreater(len(message.split(f"cannot load {path}: ", 1)[1].strip()), 0)
                    self.assertIn(reason, message)
                    self.assertEqual(run.stdout, b"")

    def test_a_library_of_another_processor_or_system_is_named_so(self):
        # Each file holds only what the probe reads to say what it is: its
        # header, and for the musl one its dynamic section too.
        # s390x: a processor no build of the probe is for, whatever this one's.
        elf_s390x = b"\x7fELF\x02\x02\x01\x00" + bytes(8) + struct.pack(">HH", 3, 22) + bytes(44)
        dos = bytearray(b"MZ" + bytes(0x7E))
        dos[0x3C:0x40] = struct.pack("<I", 0x80)
        pe_x86 = bytes(dos) + b"PE\x00\x00" + struct.pack("<H", 0x14C) + bytes(16) + struct.pack("<H", 0x2102)
        universal = struct.pack(">II", 0xCAFEBABE, 2) + struct.pack(">iiIII", 0x01000007, 3, 4096, 0, 12) + \
            struct.pack(">iiIII", 0x0100000C, 0, 8192, 0, 14)
        # musl: a library of this processor, which glibc's loader refuses too
        # (it needs musl's C library), named by its C library.
        processor = probe_processor()
        with open(os.environ["REDIVU_PROBE"], "rb") as program:
            machine = struct.unpack_from("<H", program.read(20), 18)[0]
        elf_musl = elf_needing(machine, f"libc.musl-{processor}.so.1")
        use = f"use dist/linux-{processor}/libredivu_syst_Kv.so"
        this_probe = f"this probe is {processor} Linux: {use}"
        rows = [("libredivu_syst_Kv.so", elf_s390x, f"it is an s390x Linux library; {this_probe}"),
                ("redivu_syst_Kv.dll", pe_x86, f"it is an x86 Windows library; {this_probe}"),
                ("libredivu_syst_Kv.dylib", universal, f"it is a macOS file for x86_64 and arm64; {this_probe}"),
                ("musl/libredivu_syst_Kv.so", elf_musl,
                 f"it is an {processor} Linux library for musl; this probe is {processor} Linux with glibc: {use}")]
        with tempfile.TemporaryDirectory() as folder:
            os.mkdir(os.path.join(folder, "musl"))
            for index, (name, header, reason) in enumerate(rows):
                path = os.path.join(folder, name)
                with open(path, "wb") as file:
                    file.write(header)
                with self.subTest(row=index, file=name):
                    run = probe(library=path)
                    self.assertEqual(run.returncode, EXIT_NOT_LOADED, run.stderr)
                    self.assertEqual(run.stderr.decode("utf-8"), f"redivu-probe: cannot load {path}: {reason}\n")
                    self.assertEqual(run.stdout, b"")

    def test_no_library_found_names_every_place_looked_in_order(self):
        with tempfile.TemporaryDirectory() as folder:
            alone = os.path.join(folder, "bin")
            os.mkdir(alone)
            shutil.copy(os.environ["REDIVU_PROBE"], alone)
            run = subprocess.run([os.path.join(alone, "redivu-probe")], capture_output=True, cwd="/",
                                 timeout=PROCESS_TIMEOUT)
            installed = os.path.join(folder, os.environ["REDIVU_INSTALLED_LIBDIR"])
            self.assertEqual(run.returncode, EXIT_NOT_LOADED)
            self.assertEqual(run.stderr.decode("utf-8").splitlines(), [
                "redivu-probe: no driver library found; looked for, in this order:",
                f"  {alone}/libredivu_syst_Kv.so",
                f"  {installed}/libredivu_syst_Kv.so",
                f"  {installed}/libredivu_syst_Kv.so.1",
                "Give its path: redivu-probe LIBRARY"])
            # The first place that holds it is the one loaded, later ones unlooked at.
            os.makedirs(installed)
            shutil.copy(self.recording, os.path.join(installed, "libredivu_syst_Kv.so.1"))
            run = subprocess.run([os.path.join(alone, "redivu-probe"), "--json"], capture_output=True, cwd="/",
                                 timeout=PROCESS_TIMEOUT)
            self.assertEqual(run.returncode, EXIT_SUCCESS, run.stderr)
            self.assertEqual(json.loads(run.stdout)["library"], f"{installed}/libredivu_syst_Kv.so.1")

    def test_bad_arguments_say_where_the_help_is(self):
        for arguments in (["--bogus"], ["--allow-tray"], ["--watch", "--check"], ["--max", "x"]):
            with self.subTest(arguments=arguments):
                run = probe(*arguments, library=self.library)
                self.assertEqual(run.returncode, EXIT_USAGE)
                lines = run.stderr.decode("utf-8").splitlines()
                self.assertEqual(len(lines), 2, lines)
                self.assertRegex(lines[0], r"^redivu-probe: .*; accepted: ")
                self.assertEqual(lines[1], "Try 'redivu-probe --help'.")
                self.assertEqual(run.stdout, b"")
        help_run = probe("--help")
        self.assertEqual(help_run.returncode, EXIT_SUCCESS)
        self.assertIn(b"Exit status", help_run.stdout)

    # --watch ------------------------------------------------------------

    def test_watch_prints_one_line_per_refresh_when_not_a_terminal(self):
        for count in (1, 3):
            with self.subTest(count=count):
                run = probe("--watch", "--count", str(count), "--interval", "10", library=self.recording)
                self.assertEqual(run.returncode, EXIT_SUCCESS, run.stderr)
                lines = run.stdout.decode("utf-8").splitlines()
                self.assertEqual(len(lines), count)
                expected = "  ".join(f"{kind}: " + " ".join(
                    f"{k}={repr(v).removesuffix('.0') if isinstance(v, float) else v}"
                    for k, v in sorted(self.recorded_inputs[kind].items())) for kind in ("analog-in", "binary-in"))
                self.assertEqual(lines, [expected] * count)

    def test_watch_json_lines(self):
        run = probe("--watch", "--count", "2", "--interval", "10", "--json", library=self.recording)
        lines = run.stdout.decode("utf-8").splitlines()
        self.assertEqual(len(lines), 2)
        for line in lines:
            values = json.loads(line)
            self.assertEqual(values["analog-in"],
                             [v for _, v in sorted(self.recorded_inputs["analog-in"].items())])
            self.assertEqual(values["binary-in"],
                             [v for _, v in sorted(self.recorded_inputs["binary-in"].items())])

    def test_watch_waits_the_interval(self):
        interval_ms, count = 150, 4
        started = time.monotonic()
        probe("--watch", "--count", str(count), "--interval", str(interval_ms), library=self.library)
        self.assertGreaterEqual(time.monotonic() - started, (count - 1) * interval_ms / 1000)

    def test_watch_values_change_on_the_live_library(self):
        run = probe("--watch", "--count", "3", "--interval", "30", "--json", library=self.library)
        ticks = [json.loads(line)["analog-in"][0] for line in run.stdout.decode("utf-8").splitlines()]
        self.assertEqual(len(ticks), 3)
        self.assertLess(ticks[0], ticks[2])

    def test_ctrl_c_ends_watch_cleanly(self):
        process = subprocess.Popen([os.environ["REDIVU_PROBE"], self.recording, "--watch", "--interval", "20"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        first = process.stdout.readline()
        self.assertTrue(first)
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=PROCESS_TIMEOUT)
        self.assertEqual(process.returncode, EXIT_SUCCESS, err)

    def run_in_terminal(self, arguments, interrupt_after_lines=None):
        pid, terminal = pty.fork()
        if pid == 0:
            os.execv(os.environ["REDIVU_PROBE"], [os.environ["REDIVU_PROBE"], self.recording] + arguments)
        output = b""
        interrupted = False
        deadline = time.monotonic() + PROCESS_TIMEOUT
        while time.monotonic() < deadline:
            ready, _, _ = select.select([terminal], [], [], 0.1)
            if ready:
                try:
                    chunk = os.read(terminal, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                output += chunk
            if interrupt_after_lines and not interrupted and output.count(b"\n") >= interrupt_after_lines:
                os.kill(pid, signal.SIGINT)
                interrupted = True
        _, status = os.waitpid(pid, 0)
        os.close(terminal)
        return os.waitstatus_to_exitcode(status), output.decode("utf-8")

    def test_watch_redraws_in_place_on_a_terminal(self):
        status, output = self.run_in_terminal(["--watch", "--count", "3", "--interval", "10"])
        self.assertEqual(status, EXIT_SUCCESS)
        self.assertTrue(output.startswith(HIDE_CURSOR), repr(output[:20]))
        self.assertTrue(output.rstrip().endswith(SHOW_CURSOR), repr(output[-20:]))
        view_lines = probe(library=self.recording).stdout.decode("utf-8").count("\n")
        self.assertEqual([int(n) for n in CURSOR_UP.findall(output)], [view_lines] * 2)

    def test_ctrl_c_on_a_terminal_shows_the_cursor_again(self):
        status, output = self.run_in_terminal(["--watch", "--interval", "20"], interrupt_after_lines=40)
        self.assertEqual(status, EXIT_SUCCESS)
        self.assertGreaterEqual(len(CURSOR_UP.findall(output)), 1)
        self.assertTrue(output.rstrip().endswith(SHOW_CURSOR), repr(output[-20:]))


if __name__ == "__main__":
    unittest.main()
