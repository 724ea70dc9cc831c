#!/usr/bin/env python3
"""Runs the tests of one build tree with ctest and reports them compactly.

    tools/run_tests.py [--summary FILE] TREE [CTEST OPTIONS...]
    tools/run_tests.py --verdict FILE

While ctest runs it prints its progress on one line (a terminal) or a line each quarter (a log),
and each failing test's name as it fails. Afterwards it prints the whole output of every failing
test and the tree's summary: a line with how many tests passed, failed and were skipped, how many
the options left out, and the file that holds the tree's full log (ctest's own, copied to
TREE/Testing/run_tests.log so that a later ctest call in the tree does not write over it); under it,
which failed, and which were skipped and why (the reason each test gave). No line of it is longer than 160 columns: a
longer one goes on in lines indented under it. With --summary the summary is appended to FILE
instead (`make test` prints those of all its trees at the end). The exit status is ctest's, and
non-zero when no test ran.

With --verdict it reads such a FILE and prints the one line for all its trees together, "tests: N
passed, N failed" (and ", N skipped" when some were); the exit status is non-zero when a test
failed or a tree ran none.
"""
import os
import re
import shlex
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

# "  12/410 Test  #18: Suite.Name .......***Skipped   0.10 sec"; a name may hold dots and spaces.
RESULT = re.compile(r"^\s*(\d+)/(\d+) Test\s+#\d+: (.+) \.+\s*(?:\*\*\*)?([^.\s].*?)\s+[\d.]+ sec\s*$")
# ctest's output limits, raised so that the log and the report hold each test's output whole.
OUTPUT_LIMIT = "100000000"
# The widest line of the summary.
SUMMARY_COLUMNS = 160


def wrapped(text, first_indent="", indent="    "):
    """`text` in lines of at most SUMMARY_COLUMNS, broken between words, the later ones indented. A
    word longer than a line stands on a line of its own."""
    lines, line = [], first_indent
    for word in text.split(" "):
        if line.strip() and len(line) + 1 + len(word) > SUMMARY_COLUMNS:
            lines.append(line)
            line = indent + word
        else:
            line += (" " if line.strip() else "") + word
    lines.append(line)
    return "\n".join(lines)


def gtest_skip_reason(output):
    """The message of GTEST_SKIP(): the lines between "FILE:LINE: Skipped" and "[  SKIPPED ]"."""
    lines = output.splitlines()
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            message = []
            for text in lines[i + 1:]:
                if text.startswith("[  SKIPPED ]"):
                    break
                if text.strip():
                    message.append(text.strip())
            return "; ".join(message) or "no reason given"
    return None


def skip_reason(case):
    """Why ctest skipped a test, as the test said it: GoogleTest's skip message, or else the last
    line the test printed, or else what ctest recorded."""
    output = case.findtext("system-out") or ""
    reason = gtest_skip_reason(output)
    if reason is None:
        printed = [line.strip() for line in output.splitlines() if line.strip()]
        skipped = case.find("skipped")
        recorded = skipped.get("message", "") if skipped is not None else ""
        reason = printed[-1] if printed else (recorded or "no reason given")
    return reason


class Progress:
    """The running count: rewritten in place on a terminal, a line each quarter in a log."""

    def __init__(self, tree):
        self.tree = tree
        self.tty = sys.stdout.isatty()
        self.quarter = 0
        self.shown = False

    def show(self, done, total, failed):
        text = f"{self.tree}: {done} of {total} tests run" + (f", {failed} failed" if failed else "")
        if self.tty:
            sys.stdout.write("\r\033[K" + text)
            self.shown = True
        elif total and done * 4 // total > self.quarter:
            self.quarter = done * 4 // total
            print(text)
        sys.stdout.flush()

    def line(self, text):
        """A line of its own, above the running count."""
        if self.shown:
            sys.stdout.write("\r\033[K")
        print(text)
        self.shown = False

    def end(self):
        if self.shown:
            sys.stdout.write("\n")
            self.shown = False
        sys.stdout.flush()


def count_tests(tree):
    """How many tests the tree has (ctest -N)."""
    listed = subprocess.run(["ctest", "-N"], cwd=tree, capture_output=True, text=True)
    found = re.search(r"^Total Tests: (\d+)", listed.stdout, re.M)
    return int(found.group(1)) if found else None


def selection_options(options):
    """The options that choose tests, without -j and its value (which only set the pace)."""
    chosen, skip_next = [], False
    for option in options:
        if skip_next:
            skip_next = False
        elif option in ("-j", "--parallel"):
            skip_next = True
        elif not re.match(r"^(-j\d*|--parallel=.*)$", option):
            chosen.append(option)
    return chosen


# A tree's line of the summary: "build/linux32: 478 of 480 passed, 1 FAILED, 1 skipped, ...".
TREE_LINE = re.compile(r"^\S+: (\d+) of (\d+) passed(?:, (\d+) FAILED)?(?:, (\d+) skipped)?")


def verdict(summary_file):
    """The line for every tree of `summary_file` together, and whether all of them passed."""
    passed = failed = skipped = trees = 0
    none_ran = False
    with open(summary_file, encoding="utf-8") as f:
        for line in f:
            found = TREE_LINE.match(line)
            if not found:
                continue
            trees += 1
            passed += int(found.group(1))
            failed += int(found.group(3) or 0)
            skipped += int(found.group(4) or 0)
            none_ran = none_ran or int(found.group(2)) == 0
    line = f"tests: {passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else "")
    return line, trees > 0 and failed == 0 and not none_ran


def main(argv):
    if len(argv) == 2 and argv[0] == "--verdict":
        line, ok = verdict(argv[1])
        print(line)
        return 0 if ok else 1
    summary_file = None
    if len(argv) >= 2 and argv[0] == "--summary":
        summary_file, argv = argv[1], argv[2:]
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    tree, options = argv[0], argv[1:]
    testing = os.path.join(tree, "Testing")
    os.makedirs(testing, exist_ok=True)
    junit = os.path.abspath(os.path.join(testing, "results.xml"))
    # ctest's own log of the run, copied to a file of this run's: every later ctest call in the tree
    # (ctest -R, ctest -N) starts ctest's anew.
    ctest_log = os.path.join(testing, "Temporary", "LastTest.log")
    full_log = os.path.join(testing, "run_tests.log")
    if os.path.exists(junit):
        os.remove(junit)

    # Counted first: every ctest run, -N too, starts the tree's log anew.
    selection = selection_options(options)
    everything = count_tests(tree) if selection else None

    progress = Progress(tree)
    started = time.monotonic()
    command = ["ctest", "--no-tests=error", "--output-junit", junit, "--test-output-size-passed", OUTPUT_LIMIT,
               "--test-output-size-failed", OUTPUT_LIMIT, *options]
    run = subprocess.Popen(command, cwd=tree, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                           errors="replace")
    console, statuses, failed = [], {}, []
    for line in run.stdout:
        console.append(line)
        result = RESULT.match(line)
        if not result:
            continue
        done, total, name, status = int(result.group(1)), int(result.group(2)), result.group(3), result.group(4)
        statuses[name] = status
        if status not in ("Passed", "Skipped") and not status.startswith("Not Run (Disabled)"):
            failed.append(name)
            progress.line(f"{tree}: FAILED {name} ({status})")
        progress.show(done, total, len(failed))
    code = run.wait()
    progress.end()
    try:
        shutil.copyfile(ctest_log, full_log)
    except OSError:
        with open(full_log, "w", encoding="utf-8") as f:
            f.write("".join(console))
    seconds = time.monotonic() - started

    cases = {}
    try:
        for case in ET.parse(junit).getroot().iter("testcase"):
            cases[case.get("name")] = case
    except (OSError, ET.ParseError):
        pass

    for name in failed:
        print(f"\n---- {name}: {statuses[name]} ----")
        output = cases[name].findtext("system-out") if name in cases else None
        print(output.rstrip("\n") if output else f"(no output recorded; see {full_log})")
        print(f"---- end of {name} ----")
    if code != 0 and not failed:
        # ctest itself stopped (no tests, a bad option): what it said, minus the progress lines.
        print("".join(l for l in console if not RESULT.match(l) and not l.lstrip().startswith("Start ")).rstrip())

    reasons = {}
    for name, status in statuses.items():
        if status == "Skipped":
            reason = skip_reason(cases[name]) if name in cases else "no reason recorded"
        elif status.startswith("Not Run (Disabled)"):
            reason = "disabled"
        else:
            continue
        reasons.setdefault(reason, []).append(name)
    skipped = sum(len(names) for names in reasons.values())
    ran = len(statuses)
    passed = ran - skipped - len(failed)

    parts = [f"{tree}: {passed} of {ran} passed"]
    if failed:
        parts.append(f"{len(failed)} FAILED")
    if skipped:
        parts.append(f"{skipped} skipped")
    if selection and everything is not None and everything > ran:
        parts.append(f"{everything - ran} left out by {shlex.join(selection)}")
    if ran == 0:
        parts.append("NO TESTS RAN")
    lines = [wrapped(", ".join(parts) + f"; {seconds:.0f} s; full log: {full_log}")]
    if failed:
        lines.append(wrapped(f"FAILED: {', '.join(failed)}", "  "))
    for reason, names in reasons.items():
        lines.append(wrapped(f"skipped, {reason}: {', '.join(sorted(names))}", "  "))
    summary = "\n".join(lines)
    if summary_file:
        with open(summary_file, "a", encoding="utf-8") as f:
            f.write(summary + "\n")
    else:
        print(summary)
    if code == 0 and (failed or ran == 0):
        code = 1
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
