#!/usr/bin/env python3
"""test_cost.py over a CTest tree of its own: a test whose child burns the processor costs more than one that only
sleeps (a descendant's processor time is the test's), CTest's rules of passing hold (an output pattern, an expected
failure, a skip code, a plain failure), and the environment given reaches the tests."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "test_cost.py")
PY = sys.executable

TESTFILE = f"""
add_test(burns_in_a_child "{PY}" -c "import subprocess, sys; subprocess.run([sys.executable, '-c', 'import time; all(iter(lambda: time.process_time() < 0.6, False))'])")
add_test(sleeps "{PY}" -c "import time; time.sleep(0.6)")
add_test(says_done "{PY}" -c "print('all done'); raise SystemExit(3)")
set_tests_properties(says_done PROPERTIES PASS_REGULAR_EXPRESSION "all done")
add_test(fails_as_expected "{PY}" -c "raise SystemExit(1)")
set_tests_properties(fails_as_expected PROPERTIES WILL_FAIL TRUE)
add_test(skipped "{PY}" -c "raise SystemExit(77)")
set_tests_properties(skipped PROPERTIES SKIP_RETURN_CODE 77)
add_test(fails "{PY}" -c "raise SystemExit(2)")
add_test(reads_its_environment "{PY}" -c "import os; raise SystemExit(0 if os.environ.get('COST_PROBE') == 'yes' else 4)")
"""


class TestCost(unittest.TestCase):
    def test_costs_order_and_passing(self):
        with tempfile.TemporaryDirectory() as tree:
            with open(os.path.join(tree, "CTestTestfile.cmake"), "w") as testfile:
                testfile.write(TESTFILE)
            result = subprocess.run([PY, TOOL, tree, "-j", "3", "--env", "COST_PROBE=yes"], capture_output=True,
                                    text=True, check=False)
        lines = result.stdout.splitlines()
        rows = {}
        for line in lines[:-1]:
            cpu, wall, verdict, name = re.match(r"\s*([\d.]+) CPU-s\s+([\d.]+) s  (ok  |FAIL) (\S+)$", line).groups()
            rows[name] = (float(cpu), float(wall), verdict.strip())
        self.assertEqual(len(rows), 7, result.stdout)
        # The burning child's 0.6 s are counted; the sleeper's wall time is no processor time.
        self.assertGreaterEqual(rows["burns_in_a_child"][0], 0.5)
        self.assertLess(rows["sleeps"][0], 0.3)
        self.assertGreaterEqual(rows["sleeps"][1], 0.55)
        self.assertEqual(lines[0].split()[-1], "burns_in_a_child")
        verdicts = {name: row[2] for name, row in rows.items()}
        self.assertEqual(verdicts, {"burns_in_a_child": "ok", "sleeps": "ok", "says_done": "ok",
                                    "fails_as_expected": "ok", "skipped": "ok", "fails": "FAIL",
                                    "reads_its_environment": "ok"})
        self.assertRegex(lines[-1], r"^total: \d+ CPU-seconds over 7 tests, 1 failed$")
        self.assertEqual(result.returncode, 1)


if __name__ == "__main__":
    unittest.main()
