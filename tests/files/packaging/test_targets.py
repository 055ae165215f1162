"""The list of targets the scripts read (tools/targets.py over CMakePresets.json):
the project's own presets as ./build.sh and ./test.sh see them, and each way an
entry can be left out or a fact mistyped, caught with a line naming it."""
import copy
import json
import os
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import targets  # noqa: E402  (the tool, from tools/)

with open(targets.PRESETS, encoding="utf-8") as presets_file:
    PROJECT_PRESETS = json.load(presets_file)


def entry(document, section, name):
    return next(preset for preset in document[section] if preset["name"] == name)


def without_entry(section, name):
    def change(document):
        document[section] = [preset for preset in document[section] if preset["name"] != name]
    return change


def set_fact(section, name, fact, value):
    def change(document):
        entry(document, section, name).setdefault("vendor", {}).setdefault(targets.VENDOR, {})[fact] = value
    return change


def drop_fact(section, name, fact):
    def change(document):
        del entry(document, section, name)["vendor"][targets.VENDOR][fact]
    return change


def renamed_configure_preset(section, name):
    def change(document):
        entry(document, section, name)["configurePreset"] = "no-such-preset"
    return change


# (what is wrong, the change to the project's presets, words of the line that says so)
FAULTS = [
    ("a target without its build preset", without_entry("buildPresets", "linux-armhf"),
     "configure preset linux-armhf has no entry of the same name in buildPresets"),
    ("a target without its test preset", without_entry("testPresets", "win-arm64"),
     "configure preset win-arm64 has no entry of the same name in testPresets"),
    ("a test preset that does not say how it runs", drop_fact("testPresets", "linux-aarch64", "runs"),
     "test preset linux-aarch64: vendor.redivu_syst_Kv.runs is None"),
    ("a test preset with a way of running no script knows", set_fact("testPresets", "win64", "runs", "qemu"),
     "test preset win64: vendor.redivu_syst_Kv.runs is 'qemu'"),
    ("a package preset without its file in dist/", drop_fact("packagePresets", "linux", "distFile"),
     "package preset linux: no vendor.redivu_syst_Kv.distFile"),
    ("a need no script checks", set_fact("configurePresets", "macos", "needs", "xcode"),
     "configure preset macos: \"needs\" is 'xcode'"),
    ("a package preset of no configure preset", renamed_configure_preset("packagePresets", "win32"),
     "packagePresets entry win32 names no configure preset"),
]


def configure_names(document, need=None):
    return [preset["name"] for preset in document["configurePresets"] if not preset.get("hidden")
            and (need is None or preset.get("vendor", {}).get(targets.VENDOR, {}).get("needs") == need)]


class ProjectTargets(unittest.TestCase):
    def setUp(self):
        self.sections = targets.checked(copy.deepcopy(PROJECT_PRESETS))

    def test_every_target_is_built_once(self):
        built = targets.lines("build", [], self.sections)
        self.assertEqual(sorted(built), sorted(configure_names(PROJECT_PRESETS)))

    def test_every_target_is_tested_once_in_one_way(self):
        tested = [name for runs in targets.RUNS for name in targets.lines("test", [runs], self.sections)]
        self.assertEqual(sorted(tested), sorted(configure_names(PROJECT_PRESETS)))

    def test_every_shipped_file_is_in_its_targets_dist_folder(self):
        for line in targets.lines("ship", [], self.sections):
            name, dist_file = line.split(" ", 1)
            with self.subTest(target=name):
                folder = entry(PROJECT_PRESETS, "configurePresets", name)["cacheVariables"]["REDIVU_DIST_DIR"]
                environment = entry(PROJECT_PRESETS, "configurePresets", "base")["environment"]
                for variable, value in environment.items():
                    folder = folder.replace(f"$env{{{variable}}}", value)
                self.assertEqual(os.path.dirname(dist_file), folder.replace("${sourceDir}/", ""))

    def test_without_zig_leaves_out_exactly_the_targets_that_need_it(self):
        zig_targets = set(configure_names(PROJECT_PRESETS, need="zig"))
        self.assertTrue(zig_targets, "no target needs Zig: the case below would show nothing")
        for command, arguments in (("build", []), ("ship", []), ("test", ["ctest"])):
            with self.subTest(command=command):
                every = {line.split(" ")[0] for line in targets.lines(command, arguments, self.sections)}
                kept = {line.split(" ")[0] for line in targets.lines(command, arguments + ["--without", "zig"],
                                                                     self.sections)}
                self.assertEqual(every - kept, zig_targets & every)


class FaultyPresets(unittest.TestCase):
    def test_each_fault_is_named(self):
        for what, change, words in FAULTS:
            with self.subTest(fault=what):
                document = copy.deepcopy(PROJECT_PRESETS)
                change(document)
                with self.assertRaises(targets.PresetError) as caught:
                    targets.checked(document)
                self.assertIn(words, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
