#!/usr/bin/env python3
# What `make test` reports for a tree (tools/run_tests.py), run on a small ctest project of its own:
# a failing test's output in full, the skip reasons the tests give, the tests the options leave
# out, one summary line, and an exit status that fails with the test; and how `make soak` and `make
# fuzz` report their runs (tools/run_quietly.py, beside it).
#
#   tests/run_tests_test.py tools/run_tests.py
import os
import re
import subprocess
import sys
import tempfile
import unittest

RUN_TESTS = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "tools/run_tests.py"
RUN_QUIETLY = os.path.join(os.path.dirname(RUN_TESTS), "run_quietly.py")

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

    def test_the_summary_counts_names_the_reasons_and_the_log(self):
        run, written = self.run_tests("-j", "4", "-E", "^Other")
        lines = written.rstrip("\n").split("\n")
        self.assertRegex(
            lines[0],
            r"^" + re.escape(f"{self.tree}: 1 of 4 passed, 1 FAILED, 2 skipped, ") +
            r"1 left out by -E '\^Other'; \d+ s; full log: (\S+)$")
        self.assertEqual(lines[1], "  FAILED: Fixture.Fails")
        self.assertEqual(sorted(lines[2:]), ["  skipped, no display to draw on: Fixture.SkipsByItsCode",
                                             "  skipped, nothing to count here: Fixture.SkipsLikeGoogleTest"])
        log = lines[0].rsplit("full log: ", 1)[1]
        with open(log) as f:
            self.assertIn("last line of the failure", f.read())
        self.assertNotIn(lines[0], run.stdout)
        # A later ctest call in the tree starts ctest's own log anew, but not the one named.
        subprocess.run(["ctest", "-R", "Passes"], cwd=self.tree, check=True, capture_output=True)
        with open(log) as f:
            self.assertIn("last line of the failure", f.read())

    def test_a_run_that_passes_ends_with_zero(self):
        run, written = self.run_tests("-R", "Passes|LeftOut")
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertRegex(written, r"^\S+: 2 of 2 passed, 3 left out by -R 'Passes\|LeftOut'; \d+ s; full log: ")

    def test_no_test_selected_is_a_failure(self):
        run, written = self.run_tests("-R", "NothingIsCalledThis")
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("NO TESTS RAN", written)

    def verdict(self):
        summary = os.path.join(self.dir.name, "summary.txt")
        return subprocess.run([sys.executable, RUN_TESTS, "--verdict", summary], capture_output=True, text=True)

    def test_the_verdict_adds_up_every_tree_of_the_summary(self):
        # Two trees' lines in one summary, as make test leaves it: a failing run, then one that passes.
        _, first = self.run_tests("-j", "4", "-E", "^Other")
        _, second = self.run_tests("-R", "Passes|LeftOut")
        summary = os.path.join(self.dir.name, "summary.txt")
        with open(summary, "w") as f:
            f.write(first + second)
        run = self.verdict()
        self.assertEqual(run.stdout, "tests: 3 passed, 1 failed, 2 skipped\n")
        self.assertNotEqual(run.returncode, 0)
        with open(summary, "w") as f:
            f.write(second)
        run = self.verdict()
        self.assertEqual((run.stdout, run.returncode), ("tests: 2 passed, 0 failed\n", 0))
        self.run_tests("-R", "NothingIsCalledThis")
        run = self.verdict()
        self.assertEqual(run.stdout, "tests: 0 passed, 0 failed\n")
        self.assertNotEqual(run.returncode, 0, "a tree that ran no test")


# Many tests with long names skipped for one reason, and a failing one among them.
WIDE_FIXTURE = r"""
cmake_minimum_required(VERSION 3.20)
project(wide NONE)
enable_testing()
foreach(n RANGE 1 20)
  add_test(NAME Wide.SkippedBecauseTheTreeWasBuiltWithoutWhatItNeeds${n} COMMAND sh -c "echo not in this build; exit 77")
  set_tests_properties(Wide.SkippedBecauseTheTreeWasBuiltWithoutWhatItNeeds${n} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()
add_test(NAME Wide.Fails COMMAND false)
"""


class WideSummary(unittest.TestCase):
    def test_no_line_of_the_summary_is_wider_than_160_columns(self):
        with tempfile.TemporaryDirectory() as top:
            source, tree, summary = (os.path.join(top, name) for name in ("wide", "tree", "summary.txt"))
            os.makedirs(source)
            with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
                f.write(WIDE_FIXTURE)
            subprocess.run(["cmake", "-S", source, "-B", tree], check=True, capture_output=True)
            subprocess.run([sys.executable, RUN_TESTS, "--summary", summary, tree, "-j", "4"], capture_output=True,
                           text=True)
            with open(summary) as f:
                lines = f.read().rstrip("\n").split("\n")
        self.assertTrue(all(len(line) <= 160 for line in lines), "\n".join(lines))
        self.assertTrue(lines[0].startswith(f"{tree}: 0 of 21 passed, 1 FAILED, 20 skipped; "), lines[0])
        self.assertEqual(lines[1], "  FAILED: Wide.Fails")
        self.assertTrue(lines[2].startswith("  skipped, not in this build: Wide."), lines[2])
        self.assertTrue(all(line.startswith("    Wide.") for line in lines[3:]) and len(lines) > 3, lines)
        listed = " ".join(line.strip() for line in lines[2:]).split(": ", 1)[1].split(", ")
        self.assertEqual(sorted(listed),
                         sorted(f"Wide.SkippedBecauseTheTreeWasBuiltWithoutWhatItNeeds{n}" for n in range(1, 21)))


class RunQuietly(unittest.TestCase):
    """A long check's report: its output only in the log (and, when it fails, on the screen without the
    lines it hides), one line with the verdict and the log's path, the check's exit status."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.log = os.path.join(self.dir.name, "check.log")

    def run_quietly(self, script, *options):
        return subprocess.run([sys.executable, RUN_QUIETLY, *options, self.log, "the check", "sh", "-c", script],
                              capture_output=True, text=True, cwd=self.dir.name)

    def test_a_check_that_passes_is_one_line(self):
        run = self.run_quietly("echo step one; echo step two >&2")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertRegex(run.stdout, r"^the check: passed in \d+ s \(log: " + re.escape(self.log) + r"\)\n$")
        with open(self.log) as f:
            self.assertEqual(f.read(), "step one\nstep two\n")

    def test_a_check_that_fails_shows_what_it_said_but_the_hidden_lines(self):
        run = self.run_quietly("echo '#1 NEW cov: 3'; echo the fault; echo '#2 pulse'; exit 3", "--hide", "^#[0-9]+ ")
        self.assertEqual(run.returncode, 3)
        self.assertEqual(run.stdout.splitlines()[:-1], ["the fault"])
        self.assertRegex(run.stdout.splitlines()[-1],
                         r"^the check: FAILED \(exit 3\) after \d+ s; its whole output: " + re.escape(self.log) + "$")
        run = self.run_quietly("kill -SEGV $$")
        self.assertEqual(run.returncode, 128 + 11)
        self.assertIn("the check: FAILED (killed by signal 11)", run.stdout)

    def test_the_new_files_a_check_left_are_counted(self):
        os.makedirs(os.path.join(self.dir.name, "corpus"))
        open(os.path.join(self.dir.name, "corpus", "seed"), "w").close()
        run = self.run_quietly("touch corpus/a corpus/b", "--count-new", "corpus")
        self.assertIn(": passed in ", run.stdout)
        self.assertIn(", 2 new cases kept in corpus (3 there) (log: ", run.stdout)
        run = self.run_quietly("touch corpus/c; exit 1", "--count-new", "corpus")
        self.assertIn(": FAILED (exit 1) after ", run.stdout)
        self.assertIn(", 1 new case kept in corpus (4 there); its whole output: ", run.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
