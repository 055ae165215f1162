#!/usr/bin/env python3
"""How closely `redivu-probe record` keeps its schedule, beside `--watch` at the
same interval: a measurement that prints a table, not a test.

For each interval, `record --duration SECONDS` writes a CSV file and `--watch`
runs alongside for as many refreshes. Printed per run: the rows against the
number due in SECONDS, the lateness of each row after its deadline (p50, p99,
max), the rows missed, and the error of the last row. For record the lateness
is read from the file (elapsed_s less the row's deadline: it measures the
probe's own wake-ups); --watch prints no time, so each of its lines is timed
as it arrives here, and its deadlines are i × interval after the first line.

    tests/measurements/record_schedule.py [--seconds 60] [--intervals 1,10,100] [--wine-interval 10]

The Linux probe and library are taken from dist/linux-x86_64, the 64-bit
Windows ones from dist/win64, run by the Wine of tests/hosts/wine/wine-env.sh
(--wine-interval 0: none). REDIVU_WINE_HOME names a Wine folder of the run's
own, where other programs ending the shared prefix's wineserver cannot cut it
short."""
import argparse
import csv
import math
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LINUX = (os.path.join(ROOT, "dist/linux-x86_64/redivu-probe"), os.path.join(ROOT, "dist/linux-x86_64/libredivu_syst_Kv.so"))
WIN64 = (os.path.join(ROOT, "dist/win64/redivu-probe.exe"), os.path.join(ROOT, "dist/win64/redivu_syst_Kv.dll"))
WINE_ENV = os.path.join(ROOT, "tests/hosts/wine/wine-env.sh")
MISSED = re.compile(r"(\d+) missed in")
# How much longer than SECONDS a --watch run may go before it is cut.
WATCH_ALLOWANCE = 2.0


def wine_environment():
    """The environment and loader tests/hosts/wine/wine-env.sh selects for win64."""
    dump = subprocess.run(["bash", "-c", f'. "{WINE_ENV}" && wine_select win64 && echo "$WINE_LOADER" && env -0'],
                          check=True, capture_output=True).stdout
    loader, environment = dump.split(b"\n", 1)
    pairs = (entry.split(b"=", 1) for entry in environment.split(b"\0") if b"=" in entry)
    environment = {key.decode(): value.decode() for key, value in pairs}
    # Wine makes the prefix, not the folder it is in.
    os.makedirs(os.path.dirname(environment["WINEPREFIX"]), exist_ok=True)
    return loader.decode(), environment


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, math.ceil(share * len(ordered)) - 1))]


def figures(latenesses_ms, rows, due, missed, last_error_ms):
    return {"rows": rows, "due": due, "p50": percentile(latenesses_ms, 0.5), "p99": percentile(latenesses_ms, 0.99),
            "max": max(latenesses_ms), "missed": missed, "last": last_error_ms}


def run_record(runner, probe, library, interval_ms, seconds, environment, result):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "rows.csv")
        run = subprocess.run(runner + [probe, "record", "--interval", str(interval_ms), "--duration", str(seconds),
                                       "--output", path, library], capture_output=True, env=environment)
        if run.returncode != 0:
            raise RuntimeError(f"record failed with status {run.returncode}: {run.stderr.decode(errors='replace')}")
        with open(path, newline="", encoding="utf-8") as rows_file:
            rows = list(csv.reader(rows_file))[1:]
    interval_us = interval_ms * 1000
    latenesses = []
    for row in rows:
        elapsed_us = round(float(row[1]) * 1e6)
        latenesses.append((elapsed_us - elapsed_us // interval_us * interval_us) / 1000)
    missed = int(MISSED.search(run.stderr.decode()).group(1))
    result.update(figures(latenesses, len(rows), math.ceil(seconds * 1000 / interval_ms), missed, latenesses[-1]))


def run_watch(runner, probe, library, interval_ms, seconds, environment, result):
    due = math.ceil(seconds * 1000 / interval_ms)
    process = subprocess.Popen(runner + [probe, "--watch", "--interval", str(interval_ms), "--count", str(due),
                                         library], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=environment)
    arrivals = []
    cut = None
    for _ in process.stdout:
        arrivals.append(time.monotonic())
        if cut is None:
            cut = arrivals[0] + seconds * WATCH_ALLOWANCE
        if arrivals[-1] > cut:
            break
    process.kill()
    process.wait()
    latenesses = [(arrival - arrivals[0]) * 1000 - i * interval_ms for i, arrival in enumerate(arrivals)]
    in_time = sum(1 for arrival in arrivals if arrival - arrivals[0] < seconds)
    result.update(figures(latenesses, in_time, due, None, latenesses[-1]))


def measure(name, runner, probe, library, interval_ms, seconds, environment):
    record, watch = {}, {}
    threads = [threading.Thread(target=run_record, args=(runner, probe, library, interval_ms, seconds, environment,
                                                         record)),
               threading.Thread(target=run_watch, args=(runner, probe, library, interval_ms, seconds, environment,
                                                        watch))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return [(name, "record", interval_ms, record), (name, "--watch", interval_ms, watch)]


def print_table(lines, seconds):
    print(f"| probe | mode | interval | rows in {seconds} s / due | lateness p50 | p99 | max | missed | last-row error |")
    print("|---|---|---:|---:|---:|---:|---:|---:|---:|")
    for name, mode, interval_ms, f in lines:
        missed = "-" if f["missed"] is None else str(f["missed"])
        print(f"| {name} | {mode} | {interval_ms} ms | {f['rows']} / {f['due']} | {f['p50']:.3f} ms | "
              f"{f['p99']:.3f} ms | {f['max']:.3f} ms | {missed} | {f['last']:.3f} ms |")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--intervals", default="1,10,100", help="milliseconds, for the Linux probe")
    parser.add_argument("--wine-interval", type=int, default=10, help="milliseconds, for the win64 probe; 0: none")
    options = parser.parse_args()
    seconds = options.seconds if options.seconds % 1 else int(options.seconds)
    lines = []
    for interval_ms in (int(text) for text in options.intervals.split(",") if text):
        lines += measure("linux-x86_64", [], *LINUX, interval_ms, seconds, dict(os.environ))
        print(f"measured linux-x86_64 at {interval_ms} ms", file=sys.stderr)
    if options.wine_interval:
        loader, environment = wine_environment()
        # Wine's service processes start with the first program of a prefix.
        subprocess.run([loader, WIN64[0], "--help"], capture_output=True, env=environment)
        lines += measure("win64 under Wine", [loader], *WIN64, options.wine_interval, seconds, environment)
        print(f"measured win64 at {options.wine_interval} ms", file=sys.stderr)
    print_table(lines, seconds)


if __name__ == "__main__":
    main()
