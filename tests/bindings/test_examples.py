"""The four caller examples (README, docs/bindings.md): each is the very file the
build compiles or runs, and its output is checked against the shared tables."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import expected_tables

# What the examples show, worked out from the tables.
ANALOG_INPUT_SHOWN = 4
OUTPUT_SHOWN = 1
BINARY_VALUE_WRITTEN = 7
ANALOG_VALUE_WRITTEN = 2.5


def run(command, **environment):
    env = dict(os.environ, **environment)
    return subprocess.run(command, check=True, capture_output=True, env=env).stdout.decode("utf-8").splitlines()


def row_for(rows, channel):
    return next(row for row in rows if row["channel"] == channel)


class ExamplesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tables = expected_tables.load()
        cls.title = expected_tables.text_bytes(cls.tables["title"]).decode("cp1252")
        cls.analog_input = row_for(cls.tables["analog_input_defaults"], ANALOG_INPUT_SHOWN)["value"]
        names = {(row["kind"], row["channel"]): expected_tables.text_bytes(row).decode("cp1252")
                 for row in cls.tables["names"]}
        cls.names = names
        cls.binary_inputs = [(k, name.decode("cp1252"))
                             for k, name in expected_tables.named_channels(cls.tables, "binary-in")]
        cls.library = os.environ["REDIVU_LIBRARY"]

    def binary_input_lines(self, lines):
        """The listed binary inputs; channel 0 is live (Caps Lock), 0 or 1."""
        expected = []
        values = {row["channel"]: row["value"] for row in self.tables["binary_input_defaults"]}
        for k, name in self.binary_inputs:
            value = values.get(k)
            pattern = re.escape(f"binary input {k} ({name}): ") + ("[01]" if value is None else str(value))
            expected.append(pattern)
        self.assertEqual(len(lines), len(expected), lines)
        for line, pattern in zip(lines, expected):
            self.assertRegex(line, "^" + pattern + "$")

    def test_c_example(self):
        lines = run([os.environ["REDIVU_C_EXAMPLE"]])
        analog_result = row_for(self.tables["analog_outputs"], OUTPUT_SHOWN)["result"]
        self.assertEqual(lines, [
            f"title: {self.title}",
            f"analog input {ANALOG_INPUT_SHOWN}: {self.analog_input:.17g}",
            f"analog output {OUTPUT_SHOWN} ({self.names[('analog-out', OUTPUT_SHOWN)]}) <- "
            f"{ANALOG_VALUE_WRITTEN}: {analog_result:g}",
            f"binary output {OUTPUT_SHOWN} ({self.names[('binary-out', OUTPUT_SHOWN)]}) <- "
            f"{BINARY_VALUE_WRITTEN}: {BINARY_VALUE_WRITTEN}",
        ])

    def test_python_example(self):
        # As written, with no path: the library the loader finds (LD_LIBRARY_PATH here).
        lines = run([sys.executable, os.environ["REDIVU_PYTHON_EXAMPLE"]],
                    LD_LIBRARY_PATH=os.path.dirname(self.library))
        self.assertEqual(lines[0], f"title: {self.title}")
        self.binary_input_lines(lines[1:-2])
        self.assertEqual(lines[-2:], [f"analog input {ANALOG_INPUT_SHOWN}: {self.analog_input!r}",
                                      f"binary output {OUTPUT_SHOWN} <- {BINARY_VALUE_WRITTEN}: {BINARY_VALUE_WRITTEN}"])

    def test_pascal_example(self):
        lines = run([os.environ["REDIVU_PASCAL_EXAMPLE"]])
        self.assertEqual(lines[0], f"title: {self.title}")
        self.binary_input_lines(lines[1:-2])
        self.assertEqual(lines[-2:], [f"analog input {ANALOG_INPUT_SHOWN}: {self.analog_input:.1f}",
                                      f"binary output {OUTPUT_SHOWN} <- {BINARY_VALUE_WRITTEN}: {BINARY_VALUE_WRITTEN}"])

    def test_dotnet_example(self):
        # Mono writes the console in the locale's encoding: UTF-8, as for the other examples.
        lines = run([os.environ["REDIVU_MONO"], os.environ["REDIVU_DOTNET_EXAMPLE"]], LC_ALL="C.UTF-8")
        self.assertEqual(lines[0], f"title: {self.title}")
        self.binary_input_lines(lines[1:-2])
        self.assertEqual(lines[-2:], [f"analog input {ANALOG_INPUT_SHOWN}: {self.analog_input!r}",
                                      f"binary output {OUTPUT_SHOWN} <- {BINARY_VALUE_WRITTEN}: {BINARY_VALUE_WRITTEN}"])

    def test_dotnet_example_finds_the_library_beside_its_assembly(self):
        example = os.environ["REDIVU_DOTNET_EXAMPLE"]
        env = {key: value for key, value in os.environ.items() if key != "LD_LIBRARY_PATH"}
        with tempfile.TemporaryDirectory() as folder:
            for assembly in ("example.exe", "RedivuSystKv.dll"):
                shutil.copy(os.path.join(os.path.dirname(example), assembly), folder)
            alone = subprocess.run([os.environ["REDIVU_MONO"], os.path.join(folder, "example.exe")], cwd="/", env=env,
                                   capture_output=True, text=True)
            self.assertNotEqual(alone.returncode, 0)
            self.assertIn("DllNotFoundException", alone.stderr)
            shutil.copy(self.library, os.path.join(folder, "libredivu_syst_Kv.so"))
            beside = subprocess.run([os.environ["REDIVU_MONO"], os.path.join(folder, "example.exe")], cwd="/", env=env,
                                    capture_output=True, text=True)
            self.assertEqual(beside.returncode, 0, beside.stderr)
            self.assertTrue(beside.stdout.startswith(f"title: {self.title}\n"), beside.stdout)

    def test_docs_show_the_tested_files(self):
        # (page, the examples it shows word for word): the README's quick starts, and every binding in full.
        pages = [("REDIVU_README", ("REDIVU_C_EXAMPLE_SOURCE", "REDIVU_PYTHON_EXAMPLE")),
                 ("REDIVU_BINDINGS_DOC", ("REDIVU_C_EXAMPLE_SOURCE", "REDIVU_PYTHON_EXAMPLE",
                                          "REDIVU_PASCAL_EXAMPLE_SOURCE", "REDIVU_DOTNET_EXAMPLE_SOURCE"))]
        for page, variables in pages:
            with open(os.environ[page], encoding="utf-8") as doc:
                text = doc.read()
            for variable in variables:
                with self.subTest(page=os.path.basename(os.environ[page]),
                                  example=os.path.basename(os.environ[variable])):
                    with open(os.environ[variable], encoding="utf-8") as example:
                        self.assertIn(example.read(), text)


SHELL_BLOCK = re.compile(r"^```sh\n(.*?)^```", re.M | re.S)


def files_under(folder):
    return {os.path.relpath(os.path.join(root, name), folder) for root, _, names in os.walk(folder) for name in names}


class LinuxHostCommandsTest(unittest.TestCase):
    """docs/linux-hosts.md: its commands build hosts that find the library
    beside them, and write only into build/."""

    def test_documented_commands_build_hosts_that_run_beside_the_library(self):
        with open(os.environ["REDIVU_LINUX_HOSTS_DOC"], encoding="utf-8") as doc:
            commands = SHELL_BLOCK.findall(doc.read())
        self.assertEqual(len(commands), 1)
        with tempfile.TemporaryDirectory() as folder:
            dist = os.path.join(folder, "dist", "linux-x86_64")
            os.makedirs(dist)
            # As ./build.sh leaves it: the file and its SONAME and plain-name links.
            shutil.copy(os.environ["REDIVU_LIBRARY"], dist)
            for link in ("REDIVU_LIBRARY_SONAME", "REDIVU_LIBRARY_LINKER_NAME"):
                os.symlink(os.path.basename(os.environ["REDIVU_LIBRARY"]), os.path.join(dist, os.environ[link]))
            shutil.copy(os.environ["REDIVU_HEADER"], dist)
            for source in ("REDIVU_C_EXAMPLE_SOURCE", "REDIVU_PASCAL_EXAMPLE_SOURCE", "REDIVU_PASCAL_UNIT"):
                target = os.path.join(folder, os.path.relpath(os.environ[source], os.environ["REDIVU_SOURCE_DIR"]))
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copy(os.environ[source], target)
            before = files_under(folder)
            env = {key: value for key, value in os.environ.items() if key != "LD_LIBRARY_PATH"}
            run = subprocess.run(["sh", "-e", "-c", commands[0]], cwd=folder, env=env, capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("title: ", run.stdout)
            written = files_under(folder) - before
            self.assertTrue(written and all(path.startswith("build" + os.sep) for path in written), sorted(written))
            # Moved elsewhere with the library, run from another folder: found through $ORIGIN.
            moved = os.path.join(folder, "moved")
            shutil.copytree(os.path.join(folder, "build", "example"), moved)
            for program in ("example_c", "example"):
                with self.subTest(program=program):
                    started = subprocess.run([os.path.join(moved, program)], cwd="/", env=env, capture_output=True,
                                             text=True)
                    self.assertEqual(started.returncode, 0, started.stderr)
                    self.assertTrue(started.stdout.startswith("title: "), started.stdout)


if __name__ == "__main__":
    unittest.main()
