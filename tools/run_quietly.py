#!/usr/bin/env python3
"""Runs a long check (a soak, a fuzzing campaign) with its output kept in a log file, and reports it
as `make test` reports its trees: a line for the run and its verdict, with the log's path.

    tools/run_quietly.py [--hide REGEX] [--count-new FOLDER] LOG WHAT COMMAND...

On a terminal the command's latest line is shown in place while it runs. At the end one line says
"WHAT: passed in N s (log: LOG)"; with --count-new it also says how many files the command added to
FOLDER (a fuzzer's new cases) and how many FOLDER holds. When the command fails, its output is printed
first, without the lines that match --hide (a fuzzer's progress lines), and the line says "FAILED"
with the exit status. The exit status is the command's (128 + N for one killed by signal N).
"""
import os
import re
import subprocess
import sys
import time


def files_in(folder):
    return sum(1 for e in os.scandir(folder) if e.is_file()) if os.path.isdir(folder) else 0


def main(argv):
    hide, count_new = None, None
    while argv and argv[0] in ("--hide", "--count-new") and len(argv) > 1:
        if argv[0] == "--hide":
            hide = re.compile(argv[1])
        else:
            count_new = argv[1]
        argv = argv[2:]
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    log_path, what, command = argv[0], argv[1], argv[2:]
    tty = sys.stdout.isatty()
    before = files_in(count_new) if count_new else 0
    started = time.monotonic()
    shown = False
    with open(log_path, "w", encoding="utf-8", errors="replace") as log:
        try:
            run = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                   errors="replace")
        except OSError as e:
            print(f"{what}: FAILED: {command[0]} did not start ({e.strerror})")
            return 127
        for line in run.stdout:
            log.write(line)
            if tty and line.strip():
                columns = max(20, os.get_terminal_size().columns - 1)
                sys.stdout.write("\r\033[K" + f"{what}: {line.strip()}"[:columns])
                sys.stdout.flush()
                shown = True
        code = run.wait()
    if shown:
        sys.stdout.write("\r\033[K")
    seconds = time.monotonic() - started
    kept = ""
    if count_new:
        now = files_in(count_new)
        kept = f", {now - before} new case{'' if now - before == 1 else 's'} kept in {count_new} ({now} there)"
    if code == 0:
        print(f"{what}: passed in {seconds:.0f} s{kept} (log: {log_path})")
        return 0
    with open(log_path, encoding="utf-8", errors="replace") as log:
        said = "".join(line for line in log if not (hide and hide.match(line))).rstrip()
    if said:
        print(said)
    how = f"killed by signal {-code}" if code < 0 else f"exit {code}"
    print(f"{what}: FAILED ({how}) after {seconds:.0f} s{kept}; its whole output: {log_path}")
    return 128 - code if code < 0 else code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
