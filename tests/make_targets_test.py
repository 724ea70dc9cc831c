#!/usr/bin/env python3
# The Makefile's targets as a reader meets them: `make help` lists every target the docs name; every
# one of them, and every target the recipes make on their way, is taken; a goal that is no target (a
# typo, or one of the checkout's folders) fails with status 2, names the goal, lists the targets and
# runs nothing. The Makefile runs in a folder of its own, beside the checkout's folders and with
# tools/ that only say they ran, so that nothing is built.
#
#   tests/make_targets_test.py SOURCE_DIR
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else "."

# The targets docs/building.md names, and those of the checks and the benchmarks.
DOCUMENTED = ["all", "help", "test", "demo", "demo-pictures", "release", "asi", "bench", "bench-wine", "soak",
              "soak-wine", "fuzz", "linux", "win", "asan", "format", "clean"]
# What the recipes make on their way.
INNER = ["deps", "release-archive", "fuzz-build", "build/linux32/CMakeCache.txt", "build/win32/CMakeCache.txt",
         "build/asan32/CMakeCache.txt"]
TOOLS = ["build_quietly.py", "install_deps.sh", "run_tests.py", "run_quietly.py", "wine_run.sh",
         "make_demo_pictures.sh"]


class MakeTargets(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        top = cls.dir.name
        shutil.copy(os.path.join(SOURCE, "Makefile"), top)
        shutil.copy(os.path.join(SOURCE, "CMakeLists.txt"), top)
        for folder in ("docs", "sim", "tests", "tools", "kit", "bench"):
            os.makedirs(os.path.join(top, folder), exist_ok=True)
        for tool in TOOLS:
            path = os.path.join(top, "tools", tool)
            with open(path, "w") as f:
                f.write(f'#!/bin/sh\necho "ran {tool} $*"\n')
            os.chmod(path, 0o755)
        # Not the make that runs these tests: its flags and job server are not this one's.
        cls.env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def make(self, *args):
        return subprocess.run(["make", "--no-print-directory", *args], cwd=self.dir.name, env=self.env,
                              capture_output=True, text=True, timeout=60)

    def test_help_lists_every_target(self):
        run = self.make("help")
        self.assertEqual(run.returncode, 0, run.stderr)
        listed = [line.split()[1] for line in run.stdout.splitlines() if line.startswith("  make ")]
        self.assertEqual(sorted(listed), sorted(DOCUMENTED))
        self.assertIn("SOAK_FRAMES", run.stdout)
        self.assertTrue(all(len(line) <= 100 for line in run.stdout.splitlines()), run.stdout)

    def test_every_target_is_taken(self):
        for goal in [None, *DOCUMENTED, *INNER]:
            with self.subTest(goal=goal):
                run = self.make("-n", *([goal] if goal else []))
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertNotIn("unknown target", run.stderr)

    def test_a_goal_that_is_no_target_fails_with_the_list(self):
        cases = [
            ("tests", "make: tests is a folder here, not a target; did you mean make test?"),
            ("docs", "make: docs is a folder here, not a target"),
            ("sim", "make: sim is a folder here, not a target"),
            ("tools", "make: tools is a folder here, not a target"),
            ("benhc", "make: there is no target benhc"),
            ("dem", "make: there is no target dem; did you mean make demo?"),
        ]
        for goal, said in cases:
            with self.subTest(goal=goal):
                for args in ([goal], ["test", goal], ["-n", goal]):
                    run = self.make(*args)
                    self.assertEqual(run.returncode, 2, run.stdout + run.stderr)
                    self.assertIn(said + "\n", run.stderr)
                    self.assertIn("\n  make test ", run.stderr)
                    self.assertIn(f"unknown target: {goal}", run.stderr)
                    self.assertEqual(run.stdout, "", "nothing ran")


if __name__ == "__main__":
    unittest.main(verbosity=2)
