"""redivu-probe record, end to end, on Linux and on Windows (under Wine): the
rows parsed back by Python's csv and json modules, the schedule's logic (no
drift, missed rows counted, never a burst), the ways a run ends (a count, a
duration, a stop signal, a full disk, a closed pipe) and every refusal. Run
against the tray-recording library, whose inputs read fixed values, so the
rows can be checked against the probe's own --json view.

No bound here is a timing goal: each holds however loaded the machine is
(the figures are in tests/measurements/record_schedule.py).

Environment: REDIVU_PROBE (the program), REDIVU_PROBE_RUNNER (empty, or the
Wine loader that runs it), REDIVU_TRAY_RECORDING_LIBRARY."""
import contextlib
import csv
import datetime
import io
import json
import os
import pty
import re
import select
import signal
import subprocess
import tempfile
import time
import unittest

from tray_log import TrayLogMixin

EXIT_SUCCESS, EXIT_FAILURE, EXIT_USAGE = 0, 1, 2
PROCESS_TIMEOUT = 120
PROGRAM = "redivu-probe: "
SUMMARY = re.compile(r"^redivu-probe: recorded (\d+) rows, (\d+) late, (\d+) missed in (\d+\.\d{3}) s to (.*); "
                     r"largest lateness (\d+\.\d{3}) ms$", re.M)
TIME_UTC = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
ELAPSED = re.compile(r"^\d+\.\d{6}$")
ON_WINE = bool(os.environ.get("REDIVU_PROBE_RUNNER"))
CHANNELS_ACCEPTED = ("KIND:N or KIND:FIRST-LAST, then more of those or N or FIRST-LAST for the same KIND, separated "
                     "by commas (KIND analog-in or binary-in, N any int32), e.g. analog-in:0-4,7,binary-in:1")
DURATION_ACCEPTED = "seconds above 0 with up to three decimals, at most 2147483647, e.g. 60 or 0.5"
INPUT_KINDS = ("analog-in", "binary-in")

# (record arguments, first line of the refusal after "redivu-probe: "); each
# without one is given an --output file, which must not come to exist.
REFUSED = [
    (["--interval", "0"], "record --interval '0': out of range; accepted: a whole number from 1 to 86400000"),
    (["--interval", "86400001"],
     "record --interval '86400001': out of range; accepted: a whole number from 1 to 86400000"),
    (["--interval", "2.5"], "record --interval '2.5': not a whole number; accepted: a whole number from 1 to 86400000"),
    (["--count", "-1"], "record --count '-1': out of range; accepted: a whole number from 0 to 2147483647"),
    (["--count", "2147483648"],
     "record --count '2147483648': out of range; accepted: a whole number from 0 to 2147483647"),
    (["--count", "x"], "record --count 'x': not a whole number; accepted: a whole number from 0 to 2147483647"),
    (["--duration", "0"], "record --duration '0': not above 0; accepted: " + DURATION_ACCEPTED),
    (["--duration", "0.000"], "record --duration '0.000': not above 0; accepted: " + DURATION_ACCEPTED),
    (["--duration", "0.0005"], "record --duration '0.0005': finer than a millisecond; accepted: " + DURATION_ACCEPTED),
    (["--duration", "-1"], "record --duration '-1': not a number of seconds; accepted: " + DURATION_ACCEPTED),
    (["--duration", "1e3"], "record --duration '1e3': not a number of seconds; accepted: " + DURATION_ACCEPTED),
    (["--duration", "1."], "record --duration '1.': not a number of seconds; accepted: " + DURATION_ACCEPTED),
    (["--duration", ".5"], "record --duration '.5': not a number of seconds; accepted: " + DURATION_ACCEPTED),
    (["--duration", "2147483648"], "record --duration '2147483648': too long; accepted: " + DURATION_ACCEPTED),
    (["--count", "5", "--duration", "1"],
     "record --count: cannot be combined with --duration; accepted: one of --count N and --duration SECONDS"),
    (["--format", "xml"], "record --format 'xml': not a format; accepted: csv or jsonl"),
    (["--format", "CSV"], "record --format 'CSV': not a format; accepted: csv or jsonl"),
    (["--channels", ""], "record --channels '': an empty item; accepted: " + CHANNELS_ACCEPTED),
    (["--channels", "analog-in:0,"], "record --channels 'analog-in:0,': an empty item; accepted: " + CHANNELS_ACCEPTED),
    (["--channels", "3"], "record --channels '3': no KIND before '3'; accepted: " + CHANNELS_ACCEPTED),
    (["--channels", "tray:0"], "record --channels 'tray:0': 'tray' is not a channel kind; accepted: "
                               + CHANNELS_ACCEPTED),
    (["--channels", "analog-out:0"], "record --channels 'analog-out:0': 'analog-out' is not an input kind; "
                                     "accepted: " + CHANNELS_ACCEPTED),
    (["--channels", "analog-in:x"], "record --channels 'analog-in:x': 'x' is not a channel number or range; "
                                    "accepted: " + CHANNELS_ACCEPTED),
    (["--channels", "analog-in:1-"], "record --channels 'analog-in:1-': '1-' is not a channel number or range; "
                                     "accepted: " + CHANNELS_ACCEPTED),
    (["--channels", "analog-in:1.5"], "record --channels 'analog-in:1.5': '1.5' is not a channel number or range; "
                                      "accepted: " + CHANNELS_ACCEPTED),
    (["--channels", "analog-in: 1"], "record --channels 'analog-in: 1': ' 1' is not a channel number or range; "
                                     "accepted: " + CHANNELS_ACCEPTED),
    (["--channels", "analog-in:4-0"], "record --channels 'analog-in:4-0': the range '4-0' runs backwards; "
                                      "accepted: " + CHANNELS_ACCEPTED),
    (["--channels", "binary-in:2147483648"], "record --channels 'binary-in:2147483648': '2147483648' is out of the "
                                             "range of an int32; accepted: " + CHANNELS_ACCEPTED),
    (["--channels", "analog-in:0-4,2"], "record --channels 'analog-in:0-4,2': 'analog-in:2' given twice; "
                                        "accepted: " + CHANNELS_ACCEPTED),
    (["--channels", "analog-in:0-1048576"], "record --channels 'analog-in:0-1048576': more than 1048576 channels; "
                                            "accepted: " + CHANNELS_ACCEPTED),
    (["--channels", "analog-in:-2147483648-2147483647"],
     "record --channels 'analog-in:-2147483648-2147483647': more than 1048576 channels; accepted: "
     + CHANNELS_ACCEPTED),
    (["--max", "-1"], "--max '-1': out of range; accepted: a whole number from 0 to 1048576"),
    (["--output", ""], "record --output '': an empty path; accepted: the path of a new file, or - (standard output)"),
]


def parse_csv(data):
    """(header, rows) of a CSV file, checked to be CRLF-ended UTF-8 throughout."""
    text = data.decode("utf-8")
    lines = text.split("\r\n")
    assert lines[-1] == "", f"the file does not end with a whole row: {text[-80:]!r}"
    table = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    return table[0], table[1:]


def value_of(text):
    """A value as the probe writes it, checked to be the shortest text that
    reads back to the same double (which Python's repr also writes)."""
    value = float(text)
    shortest = repr(value)
    if shortest.endswith(".0"):
        shortest = shortest[:-2]
    assert text == shortest, f"{text!r} is not the shortest form, {shortest!r}"
    return value


class RecordTest(TrayLogMixin, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.runner = [os.environ["REDIVU_PROBE_RUNNER"]] if ON_WINE else []
        cls.library = os.environ["REDIVU_TRAY_RECORDING_LIBRARY"]
        view = json.loads(subprocess.run(cls.command(["--json"]), check=True, capture_output=True,
                                         timeout=PROCESS_TIMEOUT).stdout)
        # [(heading, value)] of the inputs the default view lists, in its order.
        cls.view_inputs = [(f"{kind}:{row['channel']} {row['name']}", row["value"])
                           for kind in INPUT_KINDS for row in view[kind]]

    @classmethod
    def command(cls, arguments):
        return cls.runner + [os.environ["REDIVU_PROBE"]] + arguments + [cls.library]

    def setUp(self):
        super().setUp()
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def record(self, arguments, stdout_path=None):
        """(status, stdout bytes, stderr text) of `record ARGUMENTS LIBRARY`,
        through files, which Wine's service processes may inherit without
        making this wait."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            with open(stdout_path, "wb") if stdout_path else contextlib.nullcontext(out) as target:
                status = subprocess.run(self.command(["record"] + arguments), stdout=target, stderr=err,
                                        timeout=PROCESS_TIMEOUT).returncode
            out.seek(0)
            err.seek(0)
            return status, out.read(), err.read().decode("utf-8").replace("\r\n", "\n")

    def summary(self, err):
        # A status line ends with a carriage return, not a line feed.
        found = SUMMARY.search(err.replace("\r", "\n"))
        self.assertIsNotNone(found, err)
        rows, late, missed = (int(found.group(i)) for i in (1, 2, 3))
        return {"rows": rows, "late": late, "missed": missed, "seconds": float(found.group(4)),
                "output": found.group(5), "largest_ms": float(found.group(6))}

    def check_rows(self, header, rows, headings):
        """Each row: a UTC time, the elapsed seconds, one value per channel."""
        self.assertEqual(header, ["time_utc", "elapsed_s"] + headings)
        for row in rows:
            self.assertEqual(len(row), len(header), row)
            self.assertRegex(row[0], TIME_UTC)
            self.assertRegex(row[1], ELAPSED)
            for text in row[2:]:
                value_of(text)

    # The formats ----------------------------------------------------------

    def test_csv_parses_back_with_the_views_channels_and_values(self):
        before = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        status, _, err = self.record(["--count", "5", "--interval", "5", "--output", self.path("rows.csv")])
        after = datetime.datetime.now(datetime.timezone.utc)
        self.assertEqual(status, EXIT_SUCCESS, err)
        with open(self.path("rows.csv"), "rb") as rows_file:
            header, rows = parse_csv(rows_file.read())
        self.check_rows(header, rows, [heading for heading, _ in self.view_inputs])
        self.assertEqual(len(rows), 5 - self.summary(err)["missed"])
        for row in rows:
            when = datetime.datetime.strptime(row[0], "%Y-%m-%dT%H:%M:%S.%fZ").replace(tzinfo=datetime.timezone.utc)
            self.assertTrue(before <= when <= after, (before, when, after))
            self.assertEqual([value_of(text) for text in row[2:]], [value for _, value in self.view_inputs])
        elapsed = [float(row[1]) for row in rows]
        self.assertEqual(elapsed, sorted(elapsed))
        self.assertEqual(elapsed[0] < 0.005, True, elapsed)

    def test_json_lines_have_the_same_fields(self):
        status, out, err = self.record(["--count", "3", "--interval", "5", "--format", "jsonl"])
        self.assertEqual(status, EXIT_SUCCESS, err)
        lines = out.decode("utf-8").split("\n")
        self.assertEqual(lines[-1], "")
        objects = [json.loads(line, object_pairs_hook=list) for line in lines[:-1]]
        self.assertEqual(len(objects), 3 - self.summary(err)["missed"])
        for fields in objects:
            self.assertEqual([key for key, _ in fields],
                             ["time_utc", "elapsed_s"] + [heading for heading, _ in self.view_inputs])
            self.assertRegex(fields[0][1], TIME_UTC)
            self.assertIsInstance(fields[1][1], float)
            self.assertEqual([value for _, value in fields[2:]], [value for _, value in self.view_inputs])

    def test_channels_chosen_by_list_in_its_order(self):
        named = dict(self.view_inputs)
        by_number = {heading.split(" ", 1)[0]: heading for heading in named}
        status, out, err = self.record(
            ["--count", "2", "--interval", "5", "--channels",
             "binary-in:1,analog-in:-3--1,2,2147483647,binary-in:-2147483648,analog-in:0"])
        self.assertEqual(status, EXIT_SUCCESS, err)
        header, rows = parse_csv(out)
        expected = [by_number["binary-in:1"], "analog-in:-3", "analog-in:-2", "analog-in:-1",
                    by_number["analog-in:2"], "analog-in:2147483647", "binary-in:-2147483648",
                    by_number["analog-in:0"]]
        self.check_rows(header, rows, expected)
        for row in rows:
            for heading, text in zip(header[2:], row[2:]):
                if heading in named:
                    self.assertEqual(value_of(text), named[heading], heading)

    def test_max_limits_the_default_channels(self):
        status, out, err = self.record(["--count", "1", "--max", "1"])
        self.assertEqual(status, EXIT_SUCCESS, err)
        header, _ = parse_csv(out)
        self.assertEqual([heading.split(" ", 1)[0] for heading in header[2:]], ["analog-in:0", "binary-in:0"])

    # The schedule ---------------------------------------------------------

    def deadlines(self, rows, interval_us):
        """The deadline index of each row: the elapsed time less its lateness,
        which the schedule keeps within one interval."""
        return [round(float(row[1]) * 1e6) // interval_us for row in rows]

    def test_rows_keep_to_their_deadlines_however_long_the_run(self):
        status, _, err = self.record(["--count", "200", "--interval", "5", "--output", self.path("rows.csv")])
        self.assertEqual(status, EXIT_SUCCESS, err)
        with open(self.path("rows.csv"), "rb") as rows_file:
            _, rows = parse_csv(rows_file.read())
        figures = self.summary(err)
        self.assertEqual(figures["rows"], len(rows))
        self.assertEqual(figures["rows"] + figures["missed"], 200)
        indexes = self.deadlines(rows, 5000)
        # One row per deadline at most, in order, and none after the 200th:
        # a schedule that drifted would run past it.
        self.assertEqual(indexes, sorted(set(indexes)))
        self.assertLessEqual(indexes[-1], 199)
        self.assertLessEqual(figures["largest_ms"], 5.0)

    def test_duration_covers_the_deadlines_before_its_end(self):
        status, out, err = self.record(["--duration", "0.05", "--interval", "20"])
        self.assertEqual(status, EXIT_SUCCESS, err)
        _, rows = parse_csv(out)
        figures = self.summary(err)
        # Deadlines at 0, 20 and 40 ms.
        self.assertEqual(figures["rows"] + figures["missed"], 3)
        self.assertEqual(len(rows), figures["rows"])

    @unittest.skipIf(ON_WINE, "SIGSTOP reaches the Linux probe only")
    def test_a_stopped_process_misses_rows_and_makes_none_up(self):
        with open(self.path("rows.csv"), "wb"):
            pass
        process = subprocess.Popen(self.command(["record", "--interval", "5", "--force", "--output",
                                                 self.path("rows.csv")]), stderr=subprocess.PIPE)
        self.wait_for_rows(self.path("rows.csv"), 5)
        process.send_signal(signal.SIGSTOP)
        time.sleep(0.5)
        process.send_signal(signal.SIGCONT)
        self.wait_for_rows(self.path("rows.csv"), self.count_rows(self.path("rows.csv")) + 5)
        process.send_signal(signal.SIGINT)
        _, err = process.communicate(timeout=PROCESS_TIMEOUT)
        self.assertEqual(process.returncode, EXIT_SUCCESS, err)
        figures = self.summary(err.decode("utf-8"))
        with open(self.path("rows.csv"), "rb") as rows_file:
            _, rows = parse_csv(rows_file.read())
        indexes = self.deadlines(rows, 5000)
        self.assertEqual(indexes, sorted(set(indexes)))
        # 0.5 s stopped is 100 deadlines; each was read or counted missed.
        self.assertGreaterEqual(figures["missed"], 50)
        self.assertEqual(figures["rows"], len(rows))
        self.assertEqual(figures["rows"] + figures["missed"], indexes[-1] + 1)
        # The stop shows as one gap of deadlines, not made up by a burst after it.
        gap = max(range(1, len(rows)), key=lambda i: indexes[i] - indexes[i - 1])
        self.assertGreaterEqual(indexes[gap] - indexes[gap - 1], 50)

    # How a run ends -------------------------------------------------------

    def count_rows(self, path):
        try:
            with open(path, "rb") as rows_file:
                return max(rows_file.read().count(b"\r\n") - 1, 0)
        except FileNotFoundError:
            return 0

    def wait_for_rows(self, path, rows):
        limit = time.monotonic() + PROCESS_TIMEOUT
        while self.count_rows(path) < rows:
            self.assertLess(time.monotonic(), limit, f"fewer than {rows} rows in {path}")
            time.sleep(0.02)

    @unittest.skipIf(ON_WINE, "POSIX signals reach the Linux probe only")
    def test_stop_signals_finish_the_row_close_and_sum_up(self):
        for stop in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=stop.name):
                path = self.path(f"{stop.name}.csv")
                process = subprocess.Popen(self.command(["record", "--interval", "2", "--output", path]),
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                self.wait_for_rows(path, 3)
                process.send_signal(stop)
                out, err = process.communicate(timeout=PROCESS_TIMEOUT)
                self.assertEqual(process.returncode, EXIT_SUCCESS, err)
                self.assertEqual(out, b"")
                figures = self.summary(err.decode("utf-8"))
                with open(path, "rb") as rows_file:
                    header, rows = parse_csv(rows_file.read())
                self.check_rows(header, rows, [heading for heading, _ in self.view_inputs])
                self.assertEqual(figures["rows"], len(rows))
                self.assertEqual(figures["output"], path)

    def test_an_existing_file_is_refused_and_left_alone(self):
        path = self.path("kept.csv")
        with open(path, "wb") as kept:
            kept.write(b"earlier rows\r\n")
        status, out, err = self.record(["--count", "1", "--output", path])
        self.assertEqual(status, EXIT_USAGE, err)
        self.assertRegex(err.split("\n")[0], r"^redivu-probe: record --output '.+: the file exists \(left as it "
                                              r"is\); accepted: a new file, or --force to replace it$")
        self.assertEqual(out, b"")
        with open(path, "rb") as kept:
            self.assertEqual(kept.read(), b"earlier rows\r\n")

    def test_force_replaces_an_existing_file(self):
        path = self.path("replaced.csv")
        with open(path, "wb") as old:
            old.write(b"x" * 10000)
        status, _, err = self.record(["--count", "2", "--interval", "5", "--force", "--output", path])
        self.assertEqual(status, EXIT_SUCCESS, err)
        with open(path, "rb") as new:
            header, rows = parse_csv(new.read())
        self.check_rows(header, rows, [heading for heading, _ in self.view_inputs])
        self.assertEqual(len(rows), self.summary(err)["rows"])

    @unittest.skipIf(ON_WINE, "/dev/full is a Linux device")
    def test_a_full_disk_ends_the_run_naming_the_file(self):
        for arguments, name in ((["--output", "/dev/full", "--force"], "/dev/full"), ([], "standard output")):
            with self.subTest(output=name):
                status, _, err = self.record(["--interval", "5"] + arguments,
                                             stdout_path="/dev/full" if not arguments else None)
                self.assertEqual(status, EXIT_FAILURE, err)
                self.assertEqual(err, PROGRAM + f"cannot write {name}: No space left on device; 0 row(s) "
                                                "written before, which stay\n")

    def test_a_closed_pipe_ends_the_run_naming_the_rows_written(self):
        process = subprocess.Popen(self.command(["record", "--interval", "5"]), stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        for _ in range(3):
            process.stdout.readline()
        process.stdout.close()
        _, err = process.communicate(timeout=PROCESS_TIMEOUT)
        err = err.decode("utf-8").replace("\r\n", "\n")
        self.assertEqual(process.returncode, EXIT_FAILURE, err)
        self.assertRegex(err, r"^redivu-probe: cannot write standard output: .+; \d+ row\(s\) written before, "
                              r"which stay\n$")
        self.assertGreaterEqual(int(re.search(r"; (\d+) row", err).group(1)), 2)

    @unittest.skipIf(ON_WINE, "a pseudo-terminal is a Linux one")
    def test_status_line_only_on_a_terminal(self):
        controller, terminal = pty.openpty()
        process = subprocess.Popen(self.command(["record", "--duration", "1.5", "--interval", "5", "--output",
                                                 self.path("rows.csv")]), stderr=terminal)
        os.close(terminal)
        shown = b""
        while True:
            ready, _, _ = select.select([controller], [], [], PROCESS_TIMEOUT)
            try:
                chunk = os.read(controller, 4096) if ready else b""
            except OSError:
                chunk = b""
            if not chunk:
                break
            shown += chunk
        os.close(controller)
        self.assertEqual(process.wait(timeout=PROCESS_TIMEOUT), EXIT_SUCCESS)
        text = shown.decode("utf-8")
        frames = re.findall(r"\rrecording: \d+ rows, \d+ late, \d+ missed, \d+\.\d{3} s", text)
        self.assertGreaterEqual(len(frames), 1, text)
        # At most 4 redraws a second over the 1.5 s of the run, and the first.
        self.assertLessEqual(len(frames), 1 + 4 * 2, text)
        self.assertEqual(len(SUMMARY.findall(text.replace("\r", "\n"))), 1, text)
        # Not on a file or pipe: the summary alone.
        status, _, err = self.record(["--count", "3", "--interval", "5", "--output", self.path("quiet.csv")])
        self.assertEqual(status, EXIT_SUCCESS)
        self.assertNotIn("recording:", err)
        self.assertEqual(len(err.strip().split("\n")), 1, err)

    # Refusals -------------------------------------------------------------

    def test_refused_arguments_write_nothing(self):
        for index, (arguments, expected) in enumerate(REFUSED):
            with self.subTest(row=index, arguments=arguments):
                path = self.path(f"refused-{index}.csv")
                named = arguments if "--output" in arguments else arguments + ["--output", path]
                status, out, err = self.record(named)
                self.assertEqual(status, EXIT_USAGE, err)
                self.assertEqual(err.split("\n")[0], PROGRAM + expected)
                self.assertEqual(out, b"")
                self.assertFalse(os.path.exists(path), f"row {index} created {path}")
        self.assertEqual(self.tray_commands(), [])


if __name__ == "__main__":
    unittest.main()
