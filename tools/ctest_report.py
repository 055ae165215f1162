#!/usr/bin/env python3
"""Reads the JUnit report ctest writes with --output-junit and prints what
./test.sh adds up: one line "PASSED FAILED SKIPPED", then one line per test
ctest did not run, "NAME: REASON", the reason taken from the test's own output.

    tools/ctest_report.py REPORT.xml
"""
import sys
import xml.etree.ElementTree as ElementTree


def skip_message(test):
    skipped = test.find("skipped")
    return skipped.get("message", "") if skipped is not None else ""


def skip_reason(test):
    """The line in which a skipped test said why; GoogleTest's GTEST_SKIP
    message is the line after its "file:line: Skipped"."""
    output = test.findtext("system-out") or ""
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    for number, line in enumerate(lines[:-1]):
        if line.endswith(": Skipped"):
            return lines[number + 1]
    own_lines = [line for line in lines if not line.startswith("[")]
    return own_lines[-1] if own_lines else skip_message(test)


def main():
    tests = ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
    passed, failed, skipped = 0, 0, []
    for test in tests:
        status = test.get("status")
        if status == "run":
            passed += 1
        elif status == "notrun" and skip_message(test).startswith("SKIP_"):
            # The test ran and said it skipped: SKIP_RETURN_CODE=77 or
            # SKIP_REGULAR_EXPRESSION_MATCHED (GoogleTest's GTEST_SKIP).
            skipped.append(f"{test.get('name')}: {skip_reason(test)}")
        else:
            # Failed, or not run for another reason (no executable, a failed
            # fixture, disabled), which ctest counts as failed too.
            failed += 1
    print(passed, failed, len(skipped))
    for line in skipped:
        print(line)


if __name__ == "__main__":
    main()
