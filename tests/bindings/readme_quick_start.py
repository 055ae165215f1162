#!/usr/bin/env python3
"""The README's quick starts, run as a user runs them.

    readme_quick_start.py README SOURCE_DIR PACKAGES_DIR [--wheel-library LINUX_LIBRARY_FOLDER]
                          [--then PAGE HEADING]...

Every block of the section "## Quick start from the release packages" is
taken as written, in order, in one empty folder holding the release files of
PACKAGES_DIR (what tools/package.sh makes; with --wheel-library the
manylinux x86_64 wheel is made there first from that library folder, by
packaging/python_wheel.py as tools/package.sh makes it):

- a block whose info string names a file (```c file=example.c) is saved
  under that name;
- an `sh` block runs in bash (-e, -u, pipefail), with no PYTHONPATH,
  LD_LIBRARY_PATH or PKG_CONFIG_PATH: what it needs it sets itself;
- a `text` block after an `sh` block is what that block prints: each line is
  compared with the documented one, numbers read live (the tick count, the
  Caps Lock key) matching any number.

Each --then section of another page runs the same way, after them, in the same
folder (the archive the quick start unpacked is there).

The `sh` blocks of "## Seeing the apparatus: redivu-probe" run the same way
from SOURCE_DIR, against dist/; a `text` block starting with "$ COMMAND" is
that command's output, SOURCE_DIR written as /home/me/redivu.

A block that fails is named by its README line, with what it printed; the last
line says how many failed out of how many."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

QUICK_START = "## Quick start from the release packages"
PROBE = "## Seeing the apparatus: redivu-probe"
FENCE = re.compile(r"^```(\S*)(.*)$")
FILE_NAME = re.compile(r"\bfile=(\S+)")
NUMBER = re.compile(r"-?\d+(?:\.\d+)?(?:e[-+]?\d+)?")
DOC_FOLDER = "/home/me/redivu"
PROMPT = "$ "
CLEARED = ("PYTHONPATH", "LD_LIBRARY_PATH", "PKG_CONFIG_PATH")
BLOCK_TIMEOUT = 600
LINUX_WHEEL_TARGET = "linux"


class Block:
    def __init__(self, line, language, info, text):
        self.line = line  # of the block's first line in the README
        self.language = language
        self.file = FILE_NAME.search(info).group(1) if FILE_NAME.search(info) else None
        self.text = text


def section_blocks(lines, heading):
    """The fenced blocks between `heading` and the next "## " heading."""
    start = lines.index(heading)
    blocks, inside, body = [], None, []
    for number, line in enumerate(lines[start + 1:], start + 2):
        if inside is None and line.startswith("## "):
            break
        match = FENCE.match(line)
        if inside is None and match:
            inside, body = (number + 1, match.group(1), match.group(2)), []
        elif inside is not None and line == "```":
            blocks.append(Block(inside[0], inside[1], inside[2], "\n".join(body) + "\n"))
            inside = None
        elif inside is not None:
            body.append(line)
    return blocks


def pattern_of(line):
    """A documented output line as a pattern: its numbers any number."""
    parts, last = [], 0
    for match in NUMBER.finditer(line):
        parts += [re.escape(line[last:match.start()]), NUMBER.pattern]
        last = match.end()
    return "^" + "".join(parts + [re.escape(line[last:])]) + "$"


def differences(expected_lines, shown_lines):
    if len(expected_lines) != len(shown_lines):
        return [f"{len(shown_lines)} lines printed, {len(expected_lines)} documented"]
    return [f"documented {want!r}, printed {got!r}" for want, got in zip(expected_lines, shown_lines)
            if not re.match(pattern_of(want), got)]


class Runner:
    def __init__(self, readme):
        self.readme = readme
        self.environment = {key: value for key, value in os.environ.items() if key not in CLEARED}
        self.run_count = 0
        self.failures = []

    def fail(self, block, why, output=""):
        self.failures.append(block.line)
        print(f"FAILED: {self.readme} line {block.line} ({block.language} block): {why}")
        if output:
            print("  " + output.rstrip("\n").replace("\n", "\n  "))

    def shell(self, block, folder, script):
        self.run_count += 1
        run = subprocess.run(["bash", "-euo", "pipefail", "-c", script], cwd=folder, env=self.environment,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=BLOCK_TIMEOUT)
        if run.returncode != 0:
            self.fail(block, f"exit status {run.returncode}", run.stdout)
            return None
        print(f"ok: {self.readme} line {block.line}: {script.splitlines()[0]}")
        return run.stdout

    def compare(self, block, expected, shown):
        found = differences(expected, shown)
        if found:
            self.fail(block, "; ".join(found[:5]), "\n".join(shown))
        else:
            print(f"ok: {self.readme} line {block.line}: the output as documented")

    def quick_start(self, blocks, folder):
        printed = None
        for block in blocks:
            if block.file:
                with open(os.path.join(folder, block.file), "w", encoding="utf-8") as file:
                    file.write(block.text)
            elif block.language == "sh":
                printed = self.shell(block, folder, block.text)
            elif block.language == "text" and printed is not None:
                self.run_count += 1
                self.compare(block, block.text.splitlines(), printed.splitlines())
                printed = None

    def probe(self, blocks, source):
        for block in blocks:
            if block.language == "sh":
                self.shell(block, source, block.text)
            elif block.language == "text" and block.text.startswith(PROMPT):
                command, *expected = block.text.splitlines()
                shown = self.shell(block, source, command[len(PROMPT):])
                if shown is not None:
                    self.run_count += 1
                    self.compare(block, expected, shown.replace(source, DOC_FOLDER).splitlines())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("readme")
    parser.add_argument("source")
    parser.add_argument("packages")
    parser.add_argument("--wheel-library", help="the Linux x86_64 library folder the wheel is made from")
    parser.add_argument("--then", nargs=2, action="append", default=[], metavar=("PAGE", "HEADING"),
                        help="a section of another page, run after the quick start in its folder")
    options = parser.parse_args()
    with open(options.readme, encoding="utf-8") as readme:
        lines = readme.read().splitlines()
    runner = Runner(os.path.basename(options.readme))
    source = os.path.realpath(options.source)
    with tempfile.TemporaryDirectory() as folder:
        for name in os.listdir(options.packages):
            if os.path.isfile(os.path.join(options.packages, name)):  # not CPack's work folder
                shutil.copy(os.path.join(options.packages, name), folder)
        if options.wheel_library:
            subprocess.run([sys.executable, os.path.join(source, "packaging", "python_wheel.py"), "--output", folder,
                            f"--library-folder={LINUX_WHEEL_TARGET}={options.wheel_library}"], check=True,
                           stdout=subprocess.DEVNULL)
        print("release files:", *sorted(os.listdir(folder)))
        runner.quick_start(section_blocks(lines, QUICK_START), folder)
        for page, heading in options.then:
            with open(page, encoding="utf-8") as other:
                runner.readme = os.path.relpath(page, source)
                runner.quick_start(section_blocks(other.read().splitlines(), heading), folder)
        runner.readme = os.path.basename(options.readme)
    runner.probe(section_blocks(lines, PROBE), source)
    print(f"{len(runner.failures)} tests failed out of {runner.run_count}")
    return 1 if runner.failures or runner.run_count == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
