#!/usr/bin/env python3
"""Reads the JUnit report ctest writes with --output-junit and prints what
./test.sh adds up: one line "PASSED FAILED SKIPPED", then one line per test
ctest did not run, "NAME: REASON", the reason taken from the test's own output.

    tools/ctest_report.py REPORT.xml
"""
import sys
import xml.etree.ElementTree as ElementTree


def skip_reason(test):
    """The line in which a skipped test said why; GoogleTest's GTEST_SKIP
    message is the line after its "file:line: Skipped"."""
    output = test.findtext("system-out") or ""
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    for number, line in enumerate(lines[:-1]):
        if line.endswith(": Skipped"):
            return lines[number + 1]
    own_lines = [line for line in lines if not line.startswith("[")]
    if own_lines:
        return own_lines[-1]
    skipped = test.find("skipped")
    return skipped.get("message", "no reason given") if skipped is not None else "no reason given"


def main():
    tests = ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
    passed, failed, skipped = 0, 0, []
    for test in tests:
        status = test.get("status")
        if status == "run":
            passed += 1
        elif status == "fail":
            failed += 1
        else:  # "notrun" (skipped) and "disabled"
            skipped.append(f"{test.get('name')}: {skip_reason(test)}")
    print(passed, failed, len(skipped))
    for line in skipped:
        print(line)


if __name__ == "__main__":
    main()
