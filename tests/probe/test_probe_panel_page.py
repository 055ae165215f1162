"""The panel's page in a real browser (panel_browser.py), opened at the
address the probe printed.

Environment: see panel_process.py; REDIVU_PANEL_LIBRARY (the library the
panel loads: its live inputs move; only binary output 1 is written, which
drives nothing), REDIVU_BINDING_TESTS (the expected tables), and
REDIVU_PANEL_SCREENSHOT (where the screenshot for docs/probe.md is saved)."""
import json
import os
import subprocess
import sys
import time
import unittest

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
PAINTED_PIXELS = """
const canvases = arguments[0].querySelectorAll('canvas');
let painted = 0;
for (const canvas of canvases) {
  const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  for (let i = 3; i < pixels.length; i += 4) painted += pixels[i] !== 0;
}
return painted;"""


class PanelPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The expected tables from their program, run as the probe is (under
        # Wine for the Windows probe).
        runner = os.environ.get("REDIVU_PROBE_RUNNER", "")
        dump = ([runner] if runner else []) + [os.environ["REDIVU_EXPECTATION_DUMP"]]
        cls.tables = json.loads(subprocess.run(dump, check=True, capture_output=True, timeout=120).stdout)
        cls.panel = PanelProcess(os.environ["REDIVU_PANEL_LIBRARY"])
        cls.browser, cls.profile = start_browser()
        cls.browser.get(cls.panel.url)
        cls.wait = WebDriverWait(cls.browser, PAGE_TIMEOUT)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.profile.cleanup()
        cls.panel.stop()

    def text_of(self, element_id):
        return self.browser.find_element(By.ID, element_id).text

    def wait_for_text(self, element_id, expected):
        self.wait.until(lambda _: self.text_of(element_id) == expected,
                        f"#{element_id} never showed {expected!r} (last: {self.text_of(element_id)!r})")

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
        self.wait_for_text("analog-in-4", "7.4")

    def test_4_the_plot_draws_points_and_gains_points(self):
        self.wait.until(lambda browser: browser.execute_script("return window.panelPlots[0].numRows()") > 2)
        plot = self.browser.find_element(By.CSS_SELECTOR, "#analog-in-rows .analog-row .plot")
        first = self.browser.execute_script("return window.panelPlots[0].numRows()")
        painted = self.browser.execute_script(PAINTED_PIXELS, plot)
        time.sleep(2)
        later = self.browser.execute_script("return window.panelPlots[0].numRows()")
        print(f"plot of analog input 0: {first} points, then {later} two seconds later; {painted} painted pixels")
        self.assertGreater(painted, 0)
        self.assertGreater(later, first)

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
        self.wait_for_text("analog-in-4", "7.4")
        self.wait.until(lambda browser: browser.execute_script("return window.panelPlots[0].numRows()") > 10)
        path = os.environ["REDIVU_PANEL_SCREENSHOT"]
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.assertTrue(self.browser.save_screenshot(path))
        print(f"screenshot: {path} ({os.path.getsize(path)} bytes)")
        self.assertGreater(os.path.getsize(path), 0)
