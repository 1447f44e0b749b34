#!/usr/bin/env python3
"""stress_report.py: the report of scripts/stress-tests.sh, read from the files it keeps.

  stress_report.py --one <folder>/run-<build>-<n>   one line on that run
  stress_report.py <folder>                         the whole report

A run is kept as run-<build>-<n>.log (ctest's output with --output-on-failure), .info (build,
start, end, exit code), .load (load averages seen: "HH:MM:SS 1min 5min 15min") and .listing
(ctest -N -V, for the number of test cases). A failed CTest test is reported by the test
cases in it that failed (GoogleTest's "[  FAILED  ]" lines), each with its failure lines
("file:line: Failure" and the message under it, sanitizer errors); a test cut off by the
time limit or a crash is reported by the case that was running.
"""
import glob
import os
import re
import sys

# A test's status line; the name of a parameterised GoogleTest case may be followed by its
# parameter ("Sizes/Page.Fits/0  # GetParam() = 3"), which the dots before the status end.
STATUS = re.compile(r"^\s*\d+/\d+ Test\s+#\d+: (\S+)(?:\s+#.* \.+| \.*)\s*(\S.*?)\s+[\d.]+ sec\s*$")
START = re.compile(r"^\s*Start\s+\d+: ")
SUMMARY = re.compile(r"^\d+% tests passed, (\d+) tests? failed out of (\d+)")
RUN = re.compile(r"^\[ RUN      \] (\S+)")
DONE = re.compile(r"^\[ {7}OK \] (\S+)|^\[  SKIPPED \] (\S+) \(")
FAILED = re.compile(r"^\[  FAILED  \] (\S+) \(\d+ ms\)")
FAILURE = re.compile(r"^\S.*:\d+: Failure$")
SANITIZER = re.compile(r"ERROR: (Address|Leak|Thread|Memory)Sanitizer|runtime error:|^SUMMARY: \w+Sanitizer")
MESSAGE_LINES = 6


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def blocks(log):
    """The output of each CTest test that did not pass: {test: (status, [lines])}."""
    out = {}
    current = None
    for line in log.splitlines():
        m = STATUS.match(line)
        if m:
            name, status = m.group(1), m.group(2)
            current = None if status == "Passed" else name
            if current:
                out[current] = (status.lstrip("*"), [])
            continue
        if START.match(line) or SUMMARY.match(line) or line.startswith("The following tests FAILED"):
            current = None
            continue
        if current:
            out[current][1].append(line)
    return out


def cases(test, status, lines):
    """The failed test cases of one CTest test's output: {case: [failure lines]}."""
    found = {}
    running = None
    message = 0
    for line in lines:
        m = RUN.match(line)
        if m:
            running, message = m.group(1), 0
            continue
        m = FAILED.match(line)
        if m:
            found.setdefault(m.group(1), [])
            running, message = None, 0
            continue
        if DONE.match(line):
            running, message = None, 0
            continue
        where = running or test
        if FAILURE.match(line):
            found.setdefault(where, []).append(line.strip())
            message = MESSAGE_LINES
            continue
        if SANITIZER.search(line):
            found.setdefault(where, []).append(line.strip())
            message = 0
            continue
        if message and line.strip() and not line.startswith("["):
            found.setdefault(where, []).append("    " + line.strip())
            message -= 1
        elif line.startswith("["):
            message = 0
    if running:
        # Cut off while this case ran: the time limit or a crash.
        found.setdefault(running, []).append(f"ended while it ran: {status}")
    if not found:
        found[test] = [f"{status}, no failed test case named in its output"] + [l for l in lines[-5:] if l.strip()]
    return found


def case_count(listing):
    total = 0
    tests = 0
    for line in listing.splitlines():
        if " Test command: " in line:
            tests += 1
            m = re.search(r"--gtest_filter=([^\"\s]+)", line)
            total += len(m.group(1).split(":")) if m else 1
    return tests, total


def loads(text):
    values = []
    for line in text.splitlines():
        parts = line.split()
        if len(parts) >= 2:
            try:
                values.append(float(parts[1]))
            except ValueError:
                pass
    return values


def run_summary(prefix):
    info = dict(l.split("=", 1) for l in read(prefix + ".info").splitlines() if "=" in l)
    log = read(prefix + ".log")
    tests, total_cases = case_count(read(prefix + ".listing"))
    m = None
    for line in log.splitlines():
        m = SUMMARY.match(line) or m
    ran = int(m.group(2)) if m else tests
    failed_tests = blocks(log)
    failures = {}
    for test, (status, lines) in failed_tests.items():
        for case, found in cases(test, status, lines).items():
            failures[case] = found
    if not m and not failed_tests and info.get("rc", "0") != "0":
        failures[info.get("name", "?")] = ["ctest ended with exit code " + info.get("rc", "?")] + log.splitlines()[-5:]
    load = loads(read(prefix + ".load"))
    return {
        "name": info.get("name", os.path.basename(prefix)),
        "run": info.get("run", "?"),
        "start": info.get("start", "?"),
        "end": info.get("end", "?"),
        "tests": ran,
        "cases": total_cases,
        "load": load,
        "failures": failures,
    }


def line_of(r):
    load = r["load"]
    shown = f"load {min(load):.1f}-{max(load):.1f} (mean {sum(load) / len(load):.1f})" if load else "load ?"
    failed = ", ".join(sorted(r["failures"])) or "none"
    return (f"{r['name']} run {r['run']}: {r['start']} to {r['end']}, {shown}, "
            f"{r['tests']} CTest tests ({r['cases']} test cases), failed: {failed}")


def main(argv):
    if len(argv) == 3 and argv[1] == "--one":
        print(line_of(run_summary(argv[2])))
        return 0
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = argv[1]
    prefixes = sorted(p[:-5] for p in glob.glob(os.path.join(folder, "run-*.info")))
    # In the order they ran.
    prefixes.sort(key=lambda p: read(p + ".info").split("start=")[-1][:20])
    results = [run_summary(p) for p in prefixes]
    print("Runs (start and end in UTC; load: the 1-minute load averages seen during the run):")
    for r in results:
        print("  " + line_of(r))
    failing = {}
    for r in results:
        for case, lines in r["failures"].items():
            failing.setdefault(case, []).append((r, lines))
    if not failing:
        print(f"No test failed in {len(results)} run(s).")
        return 0
    print(f"Tests that failed at least once ({len(failing)}):")
    for case in sorted(failing):
        seen = failing[case]
        print(f"  {case}: failed in {len(seen)} of {len(results)} run(s)")
        for r, lines in seen:
            print(f"    {r['name']} run {r['run']}:")
            for line in lines[:20]:
                print("      " + line)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
