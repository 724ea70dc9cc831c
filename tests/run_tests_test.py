#!/usr/bin/env python3
# What `make test` reports for a tree (tools/run_tests.py), run on a small ctest project of its own:
# a failing test's output in full, the skip reasons the tests give, the tests the options leave
# out, one summary line, and an exit status that fails with the test.
#
#   tests/run_tests_test.py tools/run_tests.py
import os
import re
import subprocess
import sys
import tempfile
import unittest

RUN_TESTS = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "tools/run_tests.py"

FIXTURE = r"""
cmake_minimum_required(VERSION 3.20)
project(fixture NONE)
enable_testing()
add_test(NAME Fixture.Passes COMMAND sh -c "echo all well")
add_test(NAME Fixture.Fails COMMAND sh -c "echo first line of the failure; seq 1 5000; echo last line of the failure; exit 3")
add_test(NAME Fixture.SkipsLikeGoogleTest COMMAND sh -c
  "printf '[ RUN      ] A.B\\nx.cpp:1: Skipped\\nnothing to count here\\n\\n[  SKIPPED ] A.B (0 ms)\\n'")
set_tests_properties(Fixture.SkipsLikeGoogleTest PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME Fixture.SkipsByItsCode COMMAND sh -c "echo starting; echo no display to draw on; exit 77")
set_tests_properties(Fixture.SkipsByItsCode PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME Other.LeftOut COMMAND true)
"""


class RunTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        source = os.path.join(cls.dir.name, "fixture")
        os.makedirs(source)
        with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
            f.write(FIXTURE)
        cls.tree = os.path.join(cls.dir.name, "tree")
        subprocess.run(["cmake", "-S", source, "-B", cls.tree], check=True, capture_output=True)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def run_tests(self, *options):
        summary = os.path.join(self.dir.name, "summary.txt")
        if os.path.exists(summary):
            os.remove(summary)
        run = subprocess.run([sys.executable, RUN_TESTS, "--summary", summary, self.tree, *options],
                             capture_output=True, text=True)
        with open(summary) as f:
            written = f.read()
        return run, written

    def test_a_failure_fails_the_run_and_shows_its_whole_output(self):
        run, _ = self.run_tests("-j", "4", "-E", "^Other")
        self.assertNotEqual(run.returncode, 0)
        block = re.search(r"^---- Fixture.Fails: Failed ----\n(.*)^---- end of Fixture.Fails ----$", run.stdout,
                          re.S | re.M)
        self.assertIsNotNone(block, run.stdout)
        lines = block.group(1).splitlines()
        self.assertEqual(lines[0], "first line of the failure")
        self.assertEqual(lines[-1], "last line of the failure")
        self.assertEqual(len(lines), 5002)
        self.assertNotIn("all well", run.stdout)

    def test_the_last_line_counts_names_the_reasons_and_the_log(self):
        run, written = self.run_tests("-j", "4", "-E", "^Other")
        self.assertEqual(written.count("\n"), 1)
        last = written.rstrip("\n")
        self.assertRegex(
            last,
            r"^" + re.escape(f"{self.tree}: 1 of 4 passed, 1 FAILED (Fixture.Fails), 2 skipped (") +
            r"(nothing to count here: Fixture.SkipsLikeGoogleTest; no display to draw on: Fixture.SkipsByItsCode|"
            r"no display to draw on: Fixture.SkipsByItsCode; nothing to count here: Fixture.SkipsLikeGoogleTest)"
            r"\), 1 left out by -E '\^Other'; \d+ s; full log: (\S+)$")
        log = last.rsplit("full log: ", 1)[1]
        with open(log) as f:
            self.assertIn("last line of the failure", f.read())
        self.assertNotIn(last, run.stdout)

    def test_a_run_that_passes_ends_with_zero(self):
        run, written = self.run_tests("-R", "Passes|LeftOut")
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertRegex(written, r"^\S+: 2 of 2 passed, 3 left out by -R 'Passes\|LeftOut'; \d+ s; full log: ")

    def test_no_test_selected_is_a_failure(self):
        run, written = self.run_tests("-R", "NothingIsCalledThis")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("NO TESTS RAN", written)


if __name__ == "__main__":
    unittest.main(verbosity=2)
