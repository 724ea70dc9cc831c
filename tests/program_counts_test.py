#!/usr/bin/env python3
# The benchmarks and the soak check the counts they take before they run anything: a count that is no
# whole number of 1 or more (of 0 or more for the soak's seed), or one too many, is named with the usage
# after it, status 2; --help prints the usage, status 0.
#
#   tests/program_counts_test.py FRAME_BENCH SOAK PROJECT_BENCH HEAD_BOB_BENCH
import subprocess
import sys
import unittest

FRAME_BENCH, SOAK, PROJECT_BENCH, HEAD_BOB_BENCH = sys.argv[1:5]
del sys.argv[1:5]

CASES = [
    (FRAME_BENCH, ["abc"], 2,
     'vantorel-frame-bench: frames per situation: "abc" is not a whole number of 1 or more\nusage: '),
    (FRAME_BENCH, ["0"], 2, '"0" is not a whole number of 1 or more'),
    (FRAME_BENCH, ["-5"], 2, '"-5" is not a whole number of 1 or more'),
    (FRAME_BENCH, ["3000x"], 2, '"3000x" is not a whole number'),
    (FRAME_BENCH, ["3", "4"], 2, "vantorel-frame-bench: takes at most 1 argument, not 2\nusage: "),
    (FRAME_BENCH, ["--help"], 0, "usage: vantorel-frame-bench [FRAMES]\n"),
    (SOAK, ["abc"], 2, 'vantorel-soak: frames: "abc" is not a whole number of 1 or more\nusage: '),
    (SOAK, ["20000", "-1"], 2, 'vantorel-soak: seed: "-1" is not a whole number of 0 or more'),
    (SOAK, ["1", "2", "3"], 2, "takes at most 2 arguments, not 3"),
    (SOAK, ["-h"], 0, "usage: vantorel-soak [FRAMES [SEED]]\n"),
    (PROJECT_BENCH, ["1e3"], 2, 'project_bench: runs: "1e3" is not a whole number of 1 or more'),
    (PROJECT_BENCH, ["--help"], 0, "usage: project_bench [runs]"),
    (HEAD_BOB_BENCH, ["30"], 2, "vantorel-head-bob-bench: takes no arguments, not 1\nusage: "),
    (HEAD_BOB_BENCH, ["--help"], 0, "usage: vantorel-head-bob-bench\n"),
]


class Counts(unittest.TestCase):
    def test_each_count_is_checked_before_anything_runs(self):
        for program, args, status, said in CASES:
            with self.subTest(program=program, args=args):
                run = subprocess.run([program, *args], capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                self.assertIn(said, run.stderr if status else run.stdout)
                if status:
                    self.assertEqual(run.stdout, "", "nothing ran")


if __name__ == "__main__":
    unittest.main(verbosity=2)
