"""The panel's page in a real browser (panel_browser.py), opened at the
address the probe printed.

Environment: see panel_process.py; REDIVU_PANEL_LIBRARY (the library the
panel loads: its live inputs move; only binary output 1 is written, which
drives nothing), REDIVU_BINDING_TESTS (the expected tables), and
REDIVU_PANEL_SCREENSHOT (where the screenshot for docs/probe.md is saved, the
whole page; the panel loads a copy of the library in a temporary folder, so
the path it shows names no developer's folder)."""
import csv
import datetime
import glob
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium.common.exceptions import NoSuchElementException, TimeoutException
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from panel_browser import start_browser
from panel_process import PanelProcess

sys.path.insert(0, os.environ["REDIVU_BINDING_TESTS"])
import expected_tables  # noqa: E402

PAGE_TIMEOUT = 30
LIST_IDS = {"analog-in": "analog-in-rows", "analog-out": "analog-out-rows", "binary-in": "binary-in-rows",
            "binary-out": "binary-out-rows"}
WRITES_SENT = "return performance.getEntriesByType('resource').filter(e => e.name.endsWith('/api/write')).length"
# The plotted points of one analog input: the rows of its plot whose value is a
# number (the plot starts with one row without a value).
PLOTTED_VALUES = """
const plot = window.panelPlots[arguments[0]];
const values = [];
for (let row = 0; row < plot.numRows(); ++row) {
  const value = plot.getValue(row, 1);
  if (typeof value === 'number' && Number.isFinite(value)) values.push(value);
}
return values;"""
# The x axis of analog input 0's plot: its tick labels and its title.
TIME_AXIS = """
const plot = document.querySelector('.analog-row[data-channel="0"] .plot');
const title = plot.querySelector('.dygraph-xlabel');
return {ticks: Array.from(plot.querySelectorAll('.dygraph-axis-label-x'), (label) => label.textContent),
        title: title ? title.textContent : null};"""
PLOTTED_ROWS = "return window.panelPlots[0].numRows();"
HELD_NOTE = re.compile(r"^(\d+) readings held, at most (\d+) \(10 minutes at the probe's 10 readings a second")
CLOCK_TIME = re.compile(r"^(\d\d):(\d\d):(\d\d)$")
UTC_TIME = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$")
ELAPSED = re.compile(r"^\d+\.\d{6}$")
SECONDS_PER_DAY = 24 * 60 * 60
PLOT_SPAN = 60
# Every channel the panel shows, in the order of its download (and of
# `record --channels` with this list).
SHOWN_CHANNELS = "analog-in:0-7,binary-in:0-7"
# Doubles (as JavaScript expressions) and the texts the probe's C++ writes for
# them (std::to_chars, shortest round trip): the download must write the same.
NUMBER_TEXTS = [("7.4", "7.4"), ("9.600000000000001", "9.600000000000001"), ("1", "1"), ("-0", "-0"),
                ("0", "0"), ("1e5", "1e+05"), ("123456", "123456"), ("1e-4", "1e-04"), ("0.001", "0.001"),
                ("1e-5", "1e-05"), ("1.5e-7", "1.5e-07"), ("1e21", "1e+21"), ("1e300", "1e+300"),
                ("5e-324", "5e-324"), ("1.7976931348623157e308", "1.7976931348623157e+308"),
                ("4724464027.5", "4724464027.5"), ("123456789012345680000", "123456789012345683968"),
                ("-2147483648", "-2147483648"), ("2 ** 53", "9007199254740992"), ("NaN", "nan"),
                ("-Infinity", "-inf"), ("'nan'", "nan"), ("'inf'", "inf"), ("'-inf'", "-inf")]
DOWNLOAD_TIMEOUT = 20
LIT_BULB = "rgba(51, 204, 51, 1)"  # panel.css: .lamp.on .bulb
DARK_BULB = "rgba(85, 85, 85, 1)"  # panel.css: .lamp .bulb


class PanelPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The expected tables from their program, run as the probe is (under
        # Wine for the Windows probe).
        runner = os.environ.get("REDIVU_PROBE_RUNNER", "")
        dump = ([runner] if runner else []) + [os.environ["REDIVU_EXPECTATION_DUMP"]]
        cls.tables = json.loads(subprocess.run(dump, check=True, capture_output=True, timeout=120).stdout)
        cls.folder = tempfile.TemporaryDirectory(prefix="redivu-panel-")
        library = os.environ["REDIVU_PANEL_LIBRARY"]
        cls.library = os.path.join(cls.folder.name, os.path.basename(library))
        shutil.copyfile(library, cls.library)
        cls.panel = PanelProcess(cls.library)
        cls.downloads = tempfile.TemporaryDirectory(prefix="redivu-panel-downloads-")
        cls.browser, cls.profile = start_browser(cls.downloads.name)
        cls.browser.get(cls.panel.url)
        cls.wait = WebDriverWait(cls.browser, PAGE_TIMEOUT)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.profile.cleanup()
        cls.panel.stop()
        cls.folder.cleanup()
        cls.downloads.cleanup()

    def text_of(self, element_id):
        return self.browser.find_element(By.ID, element_id).text

    def wait_for_text(self, element_id, expected):
        # The element may not exist yet (a page just refreshed): the wait
        # passes over that, and the failure message is only made on a failure.
        try:
            self.wait.until(lambda _: self.text_of(element_id) == expected)
        except TimeoutException:
            try:
                last = repr(self.text_of(element_id))
            except NoSuchElementException:
                last = "no such element"
            self.fail(f"#{element_id} never showed {expected!r} (last: {last})")

    def test_1_title_and_detail(self):
        title = expected_tables.text_bytes(self.tables["title"]).decode("cp1252")
        detail = expected_tables.text_bytes(self.tables["detail"]).decode("cp1252")
        self.assertEqual(title, "titre Brizane")
        self.wait_for_text("title", title)
        self.assertEqual(self.text_of("detail"), detail)

    def test_2_every_kind_lists_its_channels_with_their_names(self):
        self.wait_for_text("title", "titre Brizane")
        for kind, list_id in LIST_IDS.items():
            shown = self.browser.find_element(By.ID, list_id).text
            for channel, name in expected_tables.named_channels(self.tables, kind):
                name = name.decode("cp1252")  # French, with accents: état, entrée
                print(f"{kind} {channel}: {name!r} shown: {name in shown}")
                with self.subTest(kind=kind, channel=channel, name=name):
                    self.assertIn(name, shown)

    def test_3_analog_input_4_reads_7_4(self):
        # Beside its plot, and as the plot's last point.
        self.wait_for_text("analog-in-4", "7.4")
        self.wait.until(lambda browser: browser.execute_script(PLOTTED_VALUES, 4), "analog input 4 has no point")
        plotted = self.browser.execute_script(PLOTTED_VALUES, 4)
        print(f"analog input 4: {self.text_of('analog-in-4')!r} beside the plot, plotted {plotted[-3:]}")
        self.assertEqual(self.text_of("analog-in-4"), "7.4")
        self.assertEqual(plotted[-1], 7.4)

    def test_4_the_plot_has_points_and_gains_points(self):
        self.wait.until(lambda browser: len(browser.execute_script(PLOTTED_VALUES, 0)) > 2)
        first = self.browser.execute_script(PLOTTED_VALUES, 0)
        time.sleep(2)
        later = self.browser.execute_script(PLOTTED_VALUES, 0)
        print(f"plot of analog input 0: {len(first)} points, then {len(later)} two seconds later; "
              f"last {later[-1]!r}, beside it {self.text_of('analog-in-0')!r}")
        self.assertGreater(len(first), 2)
        self.assertGreater(len(later), len(first))
        # gettickcount: milliseconds, rising.
        self.assertGreater(later[-1], first[-1])

    def test_4_an_unnamed_channel_says_so_as_the_probe_does(self):
        self.wait_for_text("title", "titre Brizane")
        # Channel 2 of each kind has no name in this library.
        shown = [self.browser.find_element(By.CSS_SELECTOR, "#binary-in-2 .label").text,
                 self.output_row("analog-out", 2).find_element(By.CSS_SELECTOR, ".name").text,
                 self.output_row("binary-out", 2).find_element(By.CSS_SELECTOR, ".name").text]
        print(f"unnamed channels: {shown!r}")
        self.assertEqual(shown, ["2 (no name)", "(no name)", "(no name)"])

    def test_4_binary_input_1_is_lit_and_2_dark(self):
        # Binary input 1 of this library reads 1; 2 (unnamed) reads 0.
        self.wait.until(lambda _: self.browser.find_element(By.CSS_SELECTOR, "#binary-in-1 .state").text == "1",
                        "binary input 1 never showed 1")
        rows = [(1, "1", True, LIT_BULB), (2, "0", False, DARK_BULB)]
        for channel, state, lit, colour in rows:
            lamp = self.browser.find_element(By.ID, f"binary-in-{channel}")
            shown_state = lamp.find_element(By.CSS_SELECTOR, ".state").text
            classes = lamp.get_attribute("class").split()
            bulb = lamp.find_element(By.CSS_SELECTOR, ".bulb").value_of_css_property("background-color")
            print(f"binary input {channel}: state {shown_state!r}, classes {classes}, bulb {bulb}")
            with self.subTest(channel=channel):
                self.assertEqual(shown_state, state)
                self.assertEqual("on" in classes, lit)
                self.assertEqual(bulb, colour)

    def output_row(self, kind, channel=None):
        selector = f"#{LIST_IDS[kind]} tr[data-kind='{kind}']"
        rows = self.browser.find_elements(By.CSS_SELECTOR, selector)
        return next(row for row in rows if row.get_attribute("data-channel") == (None if channel is None
                                                                                   else str(channel)))

    def write(self, row, value, channel=None):
        if channel is not None:
            field = row.find_element(By.CSS_SELECTOR, "input.channel")
            field.clear()
            field.send_keys(channel)
        field = row.find_element(By.CSS_SELECTOR, "input.value")
        field.clear()
        field.send_keys(value)
        row.find_element(By.CSS_SELECTOR, "button.write").click()

    def test_5_a_write_to_binary_output_1_shows_the_library_answer(self):
        self.wait_for_text("title", "titre Brizane")
        row = self.output_row("binary-out", 1)
        self.write(row, "5")
        answer = row.find_element(By.CSS_SELECTOR, ".answer")
        self.wait.until(lambda _: "returned" in answer.text, f"no answer: {answer.text!r}")
        print(f"binary output 1 <- 5: {answer.text!r}")
        self.assertEqual(answer.text, "stdsb(1, 5) returned 5")

    def test_6_refused_fields_are_shown_and_never_sent(self):
        self.wait_for_text("title", "titre Brizane")
        cases = [("binary-out", None, "2147483648", "1", "channel '2147483648': out of range"),
                 ("binary-out", None, "-2147483649", "1", "channel '-2147483649': out of range"),
                 ("analog-out", None, "1.5", "1", "channel '1.5': not a whole number"),
                 ("binary-out", 1, None, "2.5", "value '2.5': not a whole number"),
                 ("binary-out", 1, None, "4294967297", "value '4294967297': out of range"),
                 ("analog-out", 1, None, "abc", "value 'abc': not a number"),
                 ("analog-out", 1, None, "1e400", "value '1e400': out of the range of a double"),
                 ("analog-out", 1, None, "", "value '': not a number")]
        sent_before = self.browser.execute_script(WRITES_SENT)
        for index, (kind, channel, channel_text, value, refusal) in enumerate(cases):
            row = self.output_row(kind, channel)
            self.write(row, value, channel_text)
            shown = row.find_element(By.CSS_SELECTOR, ".refusal").text
            print(f"row {index}: {kind} channel {channel_text or channel} value {value!r}: {shown!r}")
            with self.subTest(row=index, shown=shown):
                self.assertTrue(shown.startswith(refusal), shown)
                self.assertEqual(row.find_element(By.CSS_SELECTOR, ".answer").text, "")
        self.assertEqual(self.browser.execute_script(WRITES_SENT), sent_before)

    def test_7_the_tray_outputs_say_what_they_do_first(self):
        self.wait_for_text("title", "titre Brizane")
        for kind in ["analog-out", "binary-out"]:
            row = self.output_row(kind, 0)
            note = row.find_element(By.CSS_SELECTOR, ".tray").text
            print(f"{kind} 0: {note!r}")
            with self.subTest(kind=kind):
                self.assertIn("CD tray", note)
        # One press says what the write would do and sends nothing (no
        # confirmation is given here: this library drives a real tray).
        sent_before = self.browser.execute_script(WRITES_SENT)
        row = self.output_row("binary-out", 0)
        self.write(row, "1")
        self.assertEqual(row.find_element(By.CSS_SELECTOR, ".answer").text,
                         "This write opens the CD tray. Press Confirm to send it.")
        self.assertEqual(row.find_element(By.CSS_SELECTOR, "button.write").text, "Confirm")
        self.assertEqual(self.browser.execute_script(WRITES_SENT), sent_before)

    def test_7a_the_time_axis_is_the_local_clock_time_labelled(self):
        self.wait.until(lambda browser: len(browser.execute_script(PLOTTED_VALUES, 0)) > 2)
        axis = self.browser.execute_script(TIME_AXIS)
        now = datetime.datetime.now()
        print(f"time axis of analog input 0: {axis['ticks']} under {axis['title']!r}, at {now:%H:%M:%S}")
        self.assertEqual(axis["title"], "local time (HH:MM:SS)")
        self.assertGreaterEqual(len(axis["ticks"]), 2)
        now_seconds = now.hour * 3600 + now.minute * 60 + now.second
        previous = None
        for tick in axis["ticks"]:
            with self.subTest(tick=tick):
                shown = CLOCK_TIME.match(tick)
                self.assertIsNotNone(shown, tick)
                seconds = int(shown[1]) * 3600 + int(shown[2]) * 60 + int(shown[3])
                # Within the last minute of the local clock (a few seconds of slack).
                before_now = (now_seconds - seconds) % SECONDS_PER_DAY
                self.assertTrue(before_now <= PLOT_SPAN + 10 or before_now >= SECONDS_PER_DAY - 5, tick)
                if previous is not None:
                    self.assertGreater((seconds - previous) % SECONDS_PER_DAY, 0)
                previous = seconds

    def held(self):
        note = self.text_of("held")
        shown = HELD_NOTE.match(note)
        self.assertIsNotNone(shown, note)
        return int(shown[1]), int(shown[2])

    def test_7b_pause_holds_the_plots_while_the_readings_go_on(self):
        self.wait.until(lambda browser: browser.execute_script(PLOTTED_ROWS) > 2)
        button = self.browser.find_element(By.ID, "pause")
        self.assertEqual(button.text, "Pause plots")
        button.click()
        self.assertEqual(button.text, "Resume plots")
        rows_paused, held_paused = self.browser.execute_script(PLOTTED_ROWS), self.held()[0]
        time.sleep(2)
        rows_later, held_later = self.browser.execute_script(PLOTTED_ROWS), self.held()[0]
        note = self.text_of("paused")
        button.click()
        self.assertEqual(button.text, "Pause plots")
        self.wait.until(lambda browser: browser.execute_script(PLOTTED_ROWS) > rows_later,
                        "the plot gained no point after resuming")
        rows_resumed = self.browser.execute_script(PLOTTED_ROWS)
        print(f"paused: plot rows {rows_paused} -> {rows_later} in 2 s, readings held {held_paused} -> "
              f"{held_later}, note {note!r}; resumed: {rows_resumed} rows")
        self.assertEqual(rows_later, rows_paused)
        self.assertGreater(held_later, held_paused)
        self.assertIn("Plots paused", note)
        self.assertEqual(self.text_of("paused"), "")

    def download_csv(self):
        """Clicks Download CSV; returns the file's name, its rows (parsed as
        RFC 4180) and the readings held before and after the click."""
        for old in os.listdir(self.downloads.name):
            os.unlink(os.path.join(self.downloads.name, old))
        held_before = self.held()[0]
        self.browser.find_element(By.ID, "download").click()
        held_after = self.held()[0]
        deadline = time.monotonic() + DOWNLOAD_TIMEOUT
        files = []
        while time.monotonic() < deadline:
            files = glob.glob(os.path.join(self.downloads.name, "*.csv"))
            if files and not glob.glob(os.path.join(self.downloads.name, "*.crdownload")):
                break
            time.sleep(0.1)
        self.assertEqual(len(files), 1, os.listdir(self.downloads.name))
        with open(files[0], "rb") as downloaded:
            data = downloaded.read()
        return os.path.basename(files[0]), data, held_before, held_after

    def test_7c_the_download_holds_every_reading_in_records_form(self):
        self.wait.until(lambda _: self.held()[0] >= 5, "fewer than 5 readings held")
        name, data, held_before, held_after = self.download_csv()
        rows = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
        header, readings = rows[0], rows[1:]
        print(f"{name}: {len(data)} bytes, {len(readings)} readings (held {held_before} before the click, "
              f"{held_after} after); header {header}; first {readings[0]}; last {readings[-1]}")
        self.assertRegex(name, r"^redivu-panel-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.\d{3}Z\.csv$")
        # RFC 4180: CRLF after every row, the last one too.
        self.assertTrue(data.endswith(b"\r\n"))
        self.assertEqual(data.count(b"\n"), data.count(b"\r\n"))
        expected = ["time_utc", "elapsed_s"]
        for kind, key in [("analog-in", "analog-in"), ("binary-in", "binary-in")]:
            names = dict(expected_tables.named_channels(self.tables, key))
            for channel in range(8):
                name_text = names[channel].decode("cp1252") if channel in names else ""
                expected.append(f"{kind}:{channel}" + (f" {name_text}" if name_text else ""))
        self.assertEqual(header, expected)
        self.assertTrue(held_before <= len(readings) <= held_after, (held_before, len(readings), held_after))
        # By kind and number: "analog-in:4".
        columns = {heading.split(" ", 1)[0]: index for index, heading in enumerate(header)}
        self.assertEqual(readings[0][columns["elapsed_s"]], "0.000000")
        previous_time, previous_elapsed = "", -1.0
        for index, row in enumerate(readings):
            with self.subTest(row=index):
                self.assertEqual(len(row), len(header))
                self.assertRegex(row[0], UTC_TIME)
                self.assertRegex(row[1], ELAPSED)
                self.assertGreaterEqual(row[0], previous_time)
                self.assertGreater(float(row[1]), previous_elapsed)
                previous_time, previous_elapsed = row[0], float(row[1])
                # Analog input 4 reads 7.4, binary inputs 1 and 2 read 1 and 0.
                self.assertEqual(row[columns["analog-in:4"]], "7.4")
                self.assertEqual(row[columns["binary-in:1"]], "1")
                self.assertEqual(row[columns["binary-in:2"]], "0")
                for value in row[2:]:
                    self.assertIsNotNone(re.fullmatch(r"-?(\d+(\.\d+)?(e[+-]\d\d+)?|nan|inf)", value), value)
        # The UTC times are those the page was given: within the last ten minutes.
        newest = datetime.datetime.strptime(readings[-1][0], "%Y-%m-%dT%H:%M:%S.%fZ").replace(
            tzinfo=datetime.timezone.utc)
        self.assertLess(abs((datetime.datetime.now(datetime.timezone.utc) - newest).total_seconds()), 600)

    def test_7d_numbers_are_written_as_the_probes_cpp_writes_them(self):
        self.wait_for_text("title", "titre Brizane")
        expressions = ", ".join(expression for expression, _ in NUMBER_TEXTS)
        written = self.browser.execute_script(f"return [{expressions}].map(shortestNumberText);")
        for (expression, expected), text in zip(NUMBER_TEXTS, written):
            print(f"{expression} -> {text!r}")
            with self.subTest(value=expression):
                self.assertEqual(text, expected)

    def test_7e_held_readings_are_bounded_and_never_held_twice(self):
        self.wait_for_text("title", "titre Brizane")
        kept = self.browser.execute_script("""
const held = new HeldReadings(3);
const added = [1, 2, 2, 3, 1, 4, 5].map((us) => held.add({timeMs: us, monotonicUs: us, values: []}));
return {added, kept: held.rows.map((row) => row.monotonicUs)};""")
        print(f"bound 3: {kept}")
        self.assertEqual(kept["added"], [True, True, False, True, False, True, True])
        self.assertEqual(kept["kept"], [3, 4, 5])
        held, bound = self.held()
        self.assertEqual(bound, 6000)
        self.assertLessEqual(held, bound)

    def test_7f_csv_fields_and_headings_are_quoted_as_rfc_4180_says(self):
        self.wait_for_text("title", "titre Brizane")
        text = self.browser.execute_script("""
return recordingCsv([{kind: "analog-in", channel: 0, name: 'U, "mesuré"'}, {kind: "binary-in", channel: -3, name: ""},
                     {kind: "analog-in", channel: 1, name: "two\\nlines"}],
                    [{timeMs: 1700000000042, monotonicUs: 5000, values: [9.600000000000001, 1, "nan"]},
                     {timeMs: 1700000000142, monotonicUs: 106500, values: [-0, 0, 1e5]}]);""")
        print(repr(text))
        self.assertEqual(text, 'time_utc,elapsed_s,"analog-in:0 U, ""mesuré""",binary-in:-3,"analog-in:1 two\nlines"\r\n'
                               "2023-11-14T22:13:20.042Z,0.000000,9.600000000000001,1,nan\r\n"
                               "2023-11-14T22:13:20.142Z,0.101500,-0,0,1e+05\r\n")

    def test_7g_the_download_and_record_write_the_same_header_and_value_forms(self):
        runner = os.environ.get("REDIVU_PROBE_RUNNER", "")
        probe = ([runner] if runner else []) + [os.environ["REDIVU_PROBE"]]
        usage = subprocess.run(probe + ["--help"], capture_output=True, text=True, timeout=120).stdout
        if not re.search(r"^\s+record\b", usage, re.MULTILINE):
            self.skipTest("this probe has no record command to compare the download with")
        recorded = subprocess.run(probe + ["record", "--channels", SHOWN_CHANNELS, "--count", "3", self.library],
                                  capture_output=True, timeout=120)
        self.assertEqual(recorded.returncode, 0, recorded.stderr)
        self.wait.until(lambda _: self.held()[0] >= 3, "fewer than 3 readings held")
        _, downloaded, _, _ = self.download_csv()
        files = {"record": recorded.stdout, "download": downloaded}
        lines = {name: data.split(b"\r\n") for name, data in files.items()}
        print(f"record: {lines['record'][:2]}; download: {lines['download'][:2]}")
        self.assertEqual(lines["download"][0], lines["record"][0])
        rows = {name: list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))[1:]
                for name, data in files.items()}
        for column, heading in enumerate(lines["record"][0].decode("utf-8").split(",")):
            texts = {name: [row[column] for row in table] for name, table in rows.items()}
            with self.subTest(column=heading):
                if column == 0:
                    form = UTC_TIME
                elif column == 1:
                    form = ELAPSED
                else:
                    form = re.compile(r"^-?(\d+(\.\d+)?(e[+-]\d\d+)?|nan|inf)$")
                for name, values in texts.items():
                    for value in values:
                        self.assertRegex(value, form, name)
                # A channel that holds still reads the same text in both files.
                if column > 1 and len(set(texts["download"])) == 1 and len(set(texts["record"])) == 1:
                    self.assertEqual(texts["download"][0], texts["record"][0])

    def test_8_screenshot(self):
        # A fresh page: no refusal or confirmation left by the tests above.
        self.browser.refresh()
        self.wait_for_text("analog-in-4", "7.4")
        # Ten seconds of points across the last minute.
        self.wait.until(lambda browser: len(browser.execute_script(PLOTTED_VALUES, 0)) > 50)
        # The copy in the temporary folder (as the Windows probe writes it
        # under Wine, maybe Z:\tmp\...), not the build folder.
        shown_library = self.text_of("library")
        self.assertTrue(shown_library.endswith(os.path.basename(self.library)), shown_library)
        self.assertIn(os.path.basename(self.folder.name), shown_library)
        # A window as tall as the whole page: the last output row is in the picture.
        height = self.browser.execute_script("return document.documentElement.scrollHeight")
        self.browser.set_window_size(1280, height + 200)
        inner = self.browser.execute_script("return window.innerHeight")
        path = os.environ["REDIVU_PANEL_SCREENSHOT"]
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.assertTrue(self.browser.save_screenshot(path))
        print(f"screenshot: {path} ({os.path.getsize(path)} bytes), page {height} px tall, window {inner} px; "
              f"library shown as {shown_library!r}")
        self.assertGreaterEqual(inner, height)
        self.assertGreater(os.path.getsize(path), 0)
