"""docs/probe.md: every example of its exit status table, run as written from
a folder laid out like the repository's dist/ (the probe, with the
tray-recording library as the library beside it), gives its status; the table
agrees with the statuses the probe's --help lists; and every `console` block
is the probe's own output: each `$ ` line run as written in that folder, its
standard output and error compared line by line with the lines below it (the
folder's path written as the page's /home/me/redivu)."""
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

STATUS_ROW = re.compile(r"^\| (\d+) \| .* \| `([^`]+)` \|$", re.M)
HELP_STATUS = re.compile(r"^  (\d+)  ", re.M)
CONSOLE_BLOCK = re.compile(r"^```console\n(.*?)^```$", re.M | re.S)
PROMPT = "$ "
DOC_FOLDER = "/home/me/redivu"
DIST_FOLDER = os.path.join("dist", "linux-x86_64")
PROCESS_TIMEOUT = 60

# The other builds the page names, as their headers are (the probe reads no
# more of them): a 64-bit ARM shared object and a 32-bit x86 DLL.
ELF_AARCH64 = b"\x7fELF\x02\x01\x01\x00" + bytes(8) + struct.pack("<HH", 3, 183) + bytes(44)
PE_X86 = b"MZ" + bytes(0x3A) + struct.pack("<I", 0x40) + b"PE\x00\x00" + struct.pack("<H", 0x14C) + bytes(16) + \
    struct.pack("<H", 0x2102)
OTHER_BUILDS = {os.path.join("dist", "linux-aarch64", "libredivu_syst_Kv.so"): ELF_AARCH64,
                os.path.join("dist", "win32", "redivu_syst_Kv.dll"): PE_X86}


def console_examples(text):
    """(line number, command, expected output lines) of every `$ ` line of
    every console block."""
    examples = []
    for block in CONSOLE_BLOCK.finditer(text):
        first_line = text.count("\n", 0, block.start(1)) + 1
        for offset, line in enumerate(block.group(1).splitlines()):
            if line.startswith(PROMPT):
                examples.append((first_line + offset, line[len(PROMPT):], []))
            else:
                examples[-1][2].append(line)
    return examples


class DocExamplesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.environ["REDIVU_PROBE_DOC"], encoding="utf-8") as doc:
            cls.text = doc.read()
        cls.rows = [(int(status), command) for status, command in STATUS_ROW.findall(cls.text)]

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        dist = os.path.join(self.folder, DIST_FOLDER)
        os.makedirs(dist)
        shutil.copy(os.environ["REDIVU_PROBE"], dist)
        shutil.copy(os.environ["REDIVU_TRAY_RECORDING_LIBRARY"], os.path.join(dist, "libredivu_syst_Kv.so"))
        for path, header in OTHER_BUILDS.items():
            os.makedirs(os.path.dirname(os.path.join(self.folder, path)), exist_ok=True)
            with open(os.path.join(self.folder, path), "wb") as file:
                file.write(header)
        self.log = os.path.join(self.folder, "tray.log")
        self.env = dict(os.environ, REDIVU_TRAY_LOG=self.log)

    def run_shell(self, command, **streams):
        return subprocess.run(["sh", "-c", command], cwd=self.folder, env=self.env, text=True,
                              timeout=PROCESS_TIMEOUT, **streams)

    def assert_no_tray_command(self):
        self.assertFalse(os.path.exists(self.log) and open(self.log).read(), "an example drove the tray")

    def test_every_status_has_one_example(self):
        help_text = subprocess.run([os.environ["REDIVU_PROBE"], "--help"], capture_output=True, text=True,
                                   check=True).stdout
        documented = sorted(int(status) for status in HELP_STATUS.findall(help_text.split("Exit status:")[1]))
        self.assertEqual([status for status, _ in self.rows], documented)

    def test_every_example_gives_its_status(self):
        for index, (status, command) in enumerate(self.rows):
            with self.subTest(row=index, command=command):
                run = self.run_shell(command, capture_output=True)
                self.assertEqual(run.returncode, status, f"row {index}: {command}: {run.stderr[:300]}")
                if status != 0:
                    # Said on standard error, or, for --check, in its report.
                    self.assertTrue(re.match(r"redivu-probe: \S", run.stderr) or "MISSING" in run.stdout,
                                    f"row {index}: {run.stderr!r}")
        self.assert_no_tray_command()

    def test_every_console_example_is_the_probes_output(self):
        examples = console_examples(self.text)
        self.assertGreater(len(examples), 0, "no console block")
        for line_number, command, expected in examples:
            with self.subTest(line=line_number, command=command):
                run = self.run_shell(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                shown = run.stdout.replace(self.folder, DOC_FOLDER).splitlines()
                self.assertEqual(shown, expected, f"docs/probe.md line {line_number}: {command}")
        self.assert_no_tray_command()


if __name__ == "__main__":
    unittest.main()
