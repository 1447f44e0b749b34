#!/usr/bin/env python3
# stress_tests_test.py: scripts/stress-tests.sh on a small CTest folder written here (tests
# that are shell scripts printing what GoogleTest prints): a test failing in one run of three
# is reported with its run and failure lines, a case cut off by the time limit by the case that
# ran, the load runs at nice 19 while the tests run and is gone when the script ends, also when
# the script is terminated in the middle of a run (the running test stopped with it) or its
# output is closed.
#
# usage: stress_tests_test.py
import os
import signal
import subprocess
import tempfile
import textwrap
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "stress-tests.sh")
# The bound of a wait for the script: a guard against a hang (testing/Guard.h), minutes times
# VT_TEST_GUARD_FACTOR.
_FACTOR = os.environ.get("VT_TEST_GUARD_FACTOR", "1")
GUARD = 300 * (int(_FACTOR) if _FACTOR.isdigit() and int(_FACTOR) > 1 else 1)

# Each test: the lines it prints on each run (by the run's number), and its exit code.
FLAKY = """\
n=$(cat "$DIR/flaky.count" 2>/dev/null || echo 0); n=$((n + 1)); echo $n > "$DIR/flaky.count"
echo '[ RUN      ] Page.Waits'
if [ $n -eq 2 ]; then
  echo '/src/ui/tests/Page_test.cpp:219: Failure'
  echo 'Value of: view->Wait()'
  echo '  Actual: false'
  echo 'Expected: true'
  echo '[  FAILED  ] Page.Waits (31 ms)'
  echo '[ RUN      ] Page.Other'
  echo '[       OK ] Page.Other (0 ms)'
  exit 1
fi
echo '[       OK ] Page.Waits (1 ms)'
echo '[ RUN      ] Page.Other'
echo '[       OK ] Page.Other (0 ms)'
"""
# Records the nice values of the load while it runs.
STEADY = """\
echo '[ RUN      ] Steady.Passes'
for pid in $(cat "$OUT/load.pids"); do ps -o ni= -p $pid; done >> "$DIR/nice.txt"
echo '[       OK ] Steady.Passes (0 ms)'
"""
# A parameterised case, named by CTest with its parameter as GoogleTest's discovery names it.
PARAM = """\
echo '[ RUN      ] Sizes/Page.Fits/0'
echo '[       OK ] Sizes/Page.Fits/0 (0 ms)'
"""
SLOW = """\
n=$(cat "$DIR/slow.count" 2>/dev/null || echo 0); n=$((n + 1)); echo $n > "$DIR/slow.count"
echo '[ RUN      ] Slow.Hangs'
if [ $n -eq 3 ]; then echo $$ > "$DIR/slow.pid"; exec sleep 60; fi
echo '[       OK ] Slow.Hangs (0 ms)'
"""


def read(path):
    with open(path) as f:
        return f.read()


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A zombie is gone for our purpose.
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


class StressTests(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.build = os.path.join(self.dir, "build")
        self.out = os.path.join(self.dir, "out")
        os.makedirs(self.build)
        tests = {"steady": STEADY, "flaky": FLAKY, "slow": SLOW}
        lines = []
        for name, body in tests.items():
            path = os.path.join(self.dir, name + ".sh")
            with open(path, "w") as f:
                f.write(f"DIR={self.dir}\nOUT={self.out}\n" + body)
            lines.append(f'add_test(suite.01.{name} "/bin/sh" "{path}")')
        with open(os.path.join(self.build, "CTestTestfile.cmake"), "w") as f:
            f.write("\n".join(lines) + "\n")

    def tearDown(self):
        self.tmp.cleanup()

    def pids(self):
        with open(os.path.join(self.out, "load.pids")) as f:
            return [int(p) for p in f.read().split()]

    def test_reports_each_failure_with_its_run_and_stops_the_load(self):
        r = subprocess.run([SCRIPT, "--runs", "3", "--load", "2", "--jobs", "2", "--timeout", "3", "--out", self.out,
                            self.build], capture_output=True, text=True, timeout=GUARD)
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        with open(os.path.join(self.out, "report.txt")) as f:
            report = f.read()
        self.assertEqual(report, r.stdout[r.stdout.index("Runs ("):])
        expected = textwrap.dedent("""\
            Tests that failed at least once (2):
              Page.Waits: failed in 1 of 3 run(s)
                build run 2:
                  /src/ui/tests/Page_test.cpp:219: Failure
                      Value of: view->Wait()
                      Actual: false
                      Expected: true
              Slow.Hangs: failed in 1 of 3 run(s)
                build run 3:
                  ended while it ran: Timeout
            """)
        self.assertIn(expected, report)
        self.assertNotIn("Page.Other", report)
        self.assertNotIn("Steady", report.split("Tests that failed")[1])
        runs = [l for l in report.splitlines() if l.startswith("  build run ")]
        self.assertEqual(len(runs), 3, report)
        for n, line in enumerate(runs, 1):
            self.assertRegex(line, rf"^  build run {n}: \S+Z to \S+Z, load [\d.]+-[\d.]+ \(mean [\d.]+\), "
                                   r"3 CTest tests \(3 test cases\), failed: ")
        self.assertTrue(runs[0].endswith("failed: none"))
        self.assertTrue(runs[1].endswith("failed: Page.Waits"))
        self.assertTrue(runs[2].endswith("failed: Slow.Hangs"))
        with open(os.path.join(self.dir, "nice.txt")) as f:
            nice = f.read().split()
        self.assertEqual(nice, ["19"] * 6, "the two load processes ran at nice 19 during each of the three runs")
        pids = self.pids()
        self.assertEqual(len(pids), 2)
        self.assertEqual([p for p in pids if alive(p)], [], "the load stopped")
        with open(os.path.join(self.dir, "slow.pid")) as f:
            self.assertFalse(alive(int(f.read())))

    def test_no_failure_no_report_of_tests(self):
        r = subprocess.run([SCRIPT, "--runs", "1", "--load", "1", "-R", "steady", "--out", self.out, self.build],
                           capture_output=True, text=True, timeout=GUARD)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("1 CTest tests (1 test cases), failed: none", r.stdout)
        self.assertIn("No test failed in 1 run(s).", r.stdout)

    def test_a_parameterised_case_that_passed_is_not_reported(self):
        # Named as GoogleTest's discovery names a case of a parameterised test, its parameter
        # after the name.
        path = os.path.join(self.dir, "param.sh")
        with open(path, "w") as f:
            f.write(PARAM)
        with open(os.path.join(self.build, "CTestTestfile.cmake"), "a") as f:
            f.write(f'add_test([=[Sizes/Page.Fits/0  # GetParam() = "a . b"]=] "/bin/sh" "{path}")\n')
        r = subprocess.run([SCRIPT, "--runs", "1", "--load", "1", "-R", "Sizes", "--out", self.out, self.build],
                           capture_output=True, text=True, timeout=GUARD)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("1 CTest tests (1 test cases), failed: none", r.stdout)
        self.assertIn("No test failed in 1 run(s).", r.stdout)

    def test_terminated_in_a_run_stops_the_tests_and_the_load(self):
        # The third run of slow.sh hangs: runs 1 and 2 of it are used up first.
        for _ in range(2):
            subprocess.run(["/bin/sh", os.path.join(self.dir, "slow.sh")], capture_output=True, check=True)
        p = subprocess.Popen([SCRIPT, "--runs", "1", "--load", "2", "-R", "slow", "--out", self.out, self.build],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        slow = os.path.join(self.dir, "slow.pid")
        deadline = time.monotonic() + GUARD
        while not os.path.exists(slow) or not read(slow).strip():
            self.assertLess(time.monotonic(), deadline, "the hanging test started")
            self.assertIsNone(p.poll())
            time.sleep(0.05)
        pids = self.pids()
        self.assertTrue(all(alive(pid) for pid in pids))
        p.send_signal(signal.SIGTERM)
        out, err = p.communicate(timeout=GUARD)
        self.assertEqual(p.returncode, 143, out + err)
        self.assertIn("terminated", err)
        self.assertEqual([pid for pid in pids if alive(pid)], [], "the load stopped")
        with open(slow) as f:
            self.assertFalse(alive(int(f.read())), "the running test stopped")

    def test_output_closed_stops_the_load(self):
        # Its output read by nothing (a pipe whose reader is gone): the first line it writes
        # ends it, and the load with it.
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            p = subprocess.run([SCRIPT, "--runs", "1", "--load", "2", "-R", "steady", "--out", self.out, self.build],
                               stdout=write_end, stderr=subprocess.DEVNULL, timeout=GUARD)
        finally:
            os.close(write_end)
        self.assertEqual(p.returncode, 141)
        pids = self.pids()
        self.assertEqual(len(pids), 2)
        self.assertEqual([pid for pid in pids if alive(pid)], [], "the load stopped")

    def test_usage_errors(self):
        for args in ([], ["--runs", "x", self.build], ["--bogus", self.build], [self.dir]):
            with self.subTest(args=args):
                r = subprocess.run([SCRIPT] + args, capture_output=True, text=True, timeout=GUARD)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertFalse(os.path.exists(self.out))


if __name__ == "__main__":
    unittest.main()
