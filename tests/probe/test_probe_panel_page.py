"""The panel's page in a real browser (panel_browser.py), opened at the
address the probe printed.

Environment: see panel_process.py; REDIVU_PANEL_LIBRARY (the library the
panel loads: its live inputs move; only binary output 1 is written, which
drives nothing), REDIVU_BINDING_TESTS (the expected tables), and
REDIVU_PANEL_SCREENSHOT (where the screenshot for docs/probe.md is saved, the
whole page; the panel loads a copy of the library in a temporary folder, so
the path it shows names no developer's folder)."""
import json
import os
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
        cls.browser, cls.profile = start_browser()
        cls.browser.get(cls.panel.url)
        cls.wait = WebDriverWait(cls.browser, PAGE_TIMEOUT)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.profile.cleanup()
        cls.panel.stop()
        cls.folder.cleanup()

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

    def test_8_screenshot(self):
        # A fresh page: no refusal or confirmation left by the tests above.
        self.browser.refresh()
        self.wait_for_text("analog-in-4", "7.4")
        self.wait.until(lambda browser: len(browser.execute_script(PLOTTED_VALUES, 0)) > 10)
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
