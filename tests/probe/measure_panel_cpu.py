"""Prints the processor time `redivu-probe panel` takes while one page is open
in headless chromium (the figure in docs/probe.md):

    python3 tests/probe/measure_panel_cpu.py PROBE LIBRARY [SECONDS]

The probe's own user and system time over SECONDS (60 by default), from
/proc/PID/stat, in seconds and as a share of one processor; and how many
readings of analog input 0 the page has plotted by then (its plot's rows)."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from panel_browser import start_browser  # noqa: E402
from panel_process import PanelProcess  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def processor_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime


def main():
    probe, library = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60.0
    os.environ["REDIVU_PROBE"] = probe
    with PanelProcess(os.path.abspath(library)) as panel:
        browser, profile = start_browser()
        try:
            browser.get(panel.url)
            time.sleep(3)  # the page has loaded and polls
            start_cpu, start = processor_seconds(panel.process.pid), time.monotonic()
            time.sleep(seconds)
            used, elapsed = processor_seconds(panel.process.pid) - start_cpu, time.monotonic() - start
            points = browser.execute_script("return window.panelPlots[0].numRows()")
        finally:
            browser.quit()
            profile.cleanup()
    print(f"redivu-probe panel, one page open for {elapsed:.0f} s: {used:.2f} s of processor time, "
          f"{100 * used / elapsed:.2f} % of one processor; the page plotted {points} readings of analog input 0")


if __name__ == "__main__":
    main()
