"""docs/probe.md: every example of its exit status table, run as written from
a folder laid out like the repository's dist/linux-x86_64 (the probe, with
the tray-recording library as the library beside it), gives its status; and
the table agrees with the statuses the probe's --help lists."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

STATUS_ROW = re.compile(r"^\| (\d+) \| .* \| `([^`]+)` \|$", re.M)
HELP_STATUS = re.compile(r"^  (\d+)  ", re.M)
DIST_FOLDER = os.path.join("dist", "linux-x86_64")
PROCESS_TIMEOUT = 60


class DocExamplesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.environ["REDIVU_PROBE_DOC"], encoding="utf-8") as doc:
            cls.rows = [(int(status), command) for status, command in STATUS_ROW.findall(doc.read())]

    def test_every_status_has_one_example(self):
        help_text = subprocess.run([os.environ["REDIVU_PROBE"], "--help"], capture_output=True, text=True,
                                   check=True).stdout
        documented = sorted(int(status) for status in HELP_STATUS.findall(help_text.split("Exit status:")[1]))
        self.assertEqual([status for status, _ in self.rows], documented)

    def test_every_example_gives_its_status(self):
        with tempfile.TemporaryDirectory() as folder:
            dist = os.path.join(folder, DIST_FOLDER)
            os.makedirs(dist)
            shutil.copy(os.environ["REDIVU_PROBE"], dist)
            shutil.copy(os.environ["REDIVU_TRAY_RECORDING_LIBRARY"], os.path.join(dist, "libredivu_syst_Kv.so"))
            log = os.path.join(folder, "tray.log")
            env = dict(os.environ, REDIVU_TRAY_LOG=log)
            for index, (status, command) in enumerate(self.rows):
                with self.subTest(row=index, command=command):
                    run = subprocess.run(["sh", "-c", command], cwd=folder, env=env, capture_output=True, text=True,
                                         timeout=PROCESS_TIMEOUT)
                    self.assertEqual(run.returncode, status, f"row {index}: {command}: {run.stderr[:300]}")
                    if status != 0:
                        # Said on standard error, or, for --check, in its report.
                        self.assertTrue(re.match(r"redivu-probe: \S", run.stderr) or "MISSING" in run.stdout,
                                        f"row {index}: {run.stderr!r}")
            self.assertFalse(os.path.exists(log) and open(log).read(), "an example drove the tray")


if __name__ == "__main__":
    unittest.main()
