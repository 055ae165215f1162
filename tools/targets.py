#!/usr/bin/python3
"""The project's targets, as CMakePresets.json lists them, for the scripts.

    tools/targets.py build [--without NEED]...       the build presets, in order
    tools/targets.py ship [--without NEED]...        "PRESET DIST_FILE" per package preset
    tools/targets.py test RUNS [--without NEED]...   the test presets whose suites run so
    tools/targets.py not-run RUNS                    "PRESET REASON" per test preset not run so

A target is a configure preset with a build preset and a test preset of the
same name; a shipped target has a package preset too. What the scripts need
to know of a target is in the "vendor" map of its preset entries, under
"redivu_syst_Kv" (CMake reads no vendor map):
  configure preset  "needs": "zig"      built only where tools/zig-ready.sh says Zig runs
  test preset       "runs": RUNS        how ./test.sh runs its suites: "ctest" on this
                                        machine, "qemu-user" (ctest, the ARM programs
                                        under qemu-user), "wine" (tests/hosts/wine/run.sh)
                    "notRun": {RUNS: REASON}  a way its suites are not run, and why
  package preset    "distFile": FILE    the file ./build.sh shows, relative to the source tree
Each section's order is the order the scripts follow: build presets the order
./test.sh builds in, test presets the order it runs them in, package presets
the order of ./build.sh's table. "--without zig" leaves out the targets that
need Zig. A preset entry missing or a fact missing or unknown ends the command
with status 1 and says what to add.
"""
import json
import os
import sys

PRESETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "CMakePresets.json")
VENDOR = "redivu_syst_Kv"
RUNS = ("ctest", "qemu-user", "wine")
NEEDS = ("zig",)


class PresetError(Exception):
    pass


class UsageError(Exception):
    pass


def facts(preset: dict) -> dict:
    return preset.get("vendor", {}).get(VENDOR, {})


def visible(presets: list) -> list:
    return [preset for preset in presets if not preset.get("hidden", False)]


def checked(document: dict) -> dict:
    """The presets by section, each visible one checked against the rules above."""
    sections = {key: visible(document.get(key, [])) for key in
                ("configurePresets", "buildPresets", "testPresets", "packagePresets")}
    configure = {preset["name"]: preset for preset in sections["configurePresets"]}
    problems = []
    for name, preset in configure.items():
        for section in ("buildPresets", "testPresets"):
            if not any(entry["name"] == name for entry in sections[section]):
                problems.append(f"configure preset {name} has no entry of the same name in {section}")
        needs = facts(preset).get("needs")
        if needs is not None and needs not in NEEDS:
            problems.append(f"configure preset {name}: \"needs\" is {needs!r}, not one of {', '.join(NEEDS)}")
    for section in ("buildPresets", "testPresets", "packagePresets"):
        for preset in sections[section]:
            if preset.get("configurePreset") not in configure:
                problems.append(f"{section} entry {preset['name']} names no configure preset of this file")
    for preset in sections["testPresets"]:
        runs = facts(preset).get("runs")
        if runs not in RUNS:
            problems.append(f"test preset {preset['name']}: vendor.{VENDOR}.runs is {runs!r}, "
                            f"not one of {', '.join(RUNS)}")
    for preset in sections["packagePresets"]:
        if not facts(preset).get("distFile"):
            problems.append(f"package preset {preset['name']}: no vendor.{VENDOR}.distFile (the file in dist/)")
    if problems:
        raise PresetError("\n".join(f"CMakePresets.json: {problem}" for problem in problems))
    sections["configure"] = configure
    return sections


def needed(sections: dict, preset: dict):
    return facts(sections["configure"][preset["configurePreset"]]).get("needs")


def parse_without(arguments: list) -> set:
    without = set()
    while arguments:
        if len(arguments) < 2 or arguments[0] != "--without" or arguments[1] not in NEEDS:
            raise UsageError(f"--without takes one of: {', '.join(NEEDS)}")
        without.add(arguments[1])
        arguments = arguments[2:]
    return without


def lines(command: str, arguments: list, sections: dict) -> list:
    if command == "not-run" and len(arguments) == 1:
        return [f"{preset['name']} {facts(preset)['notRun'][arguments[0]]}" for preset in sections["testPresets"]
                if arguments[0] in facts(preset).get("notRun", {})]
    if command == "test" and arguments and arguments[0] in RUNS:
        runs, without = arguments[0], parse_without(arguments[1:])
        return [preset["name"] for preset in sections["testPresets"]
                if facts(preset)["runs"] == runs and needed(sections, preset) not in without]
    if command in ("build", "ship"):
        without = parse_without(arguments)
        section = sections["buildPresets" if command == "build" else "packagePresets"]
        kept = [preset for preset in section if needed(sections, preset) not in without]
        if command == "build":
            return [preset["name"] for preset in kept]
        return [f"{preset['name']} {facts(preset)['distFile']}" for preset in kept]
    raise UsageError("usage:\n" + __doc__.split("\n\n")[1])


def main(arguments: list) -> int:
    try:
        if not arguments:
            raise UsageError("usage:\n" + __doc__.split("\n\n")[1])
        with open(PRESETS, encoding="utf-8") as file:
            sections = checked(json.load(file))
        for line in lines(arguments[0], arguments[1:], sections):
            print(line)
    except UsageError as error:
        print(f"targets: {error}", file=sys.stderr)
        return 2
    except PresetError as error:
        print(f"targets: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
