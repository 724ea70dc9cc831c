#!/usr/bin/env python3
"""Runs a build command with its output kept in a log file and only its steps on the screen.

    tools/build_quietly.py LOG COMMAND...

Prints a line when the build configures or builds a tree (the Makefile's `cmake -B TREE` and
`cmake --build TREE` lines), with the tree's percentage rewritten in place on a terminal. When the
command fails, prints what the compiler, the linker and cmake said (the log without its progress
lines) and names the log. The exit status is the command's.
"""
import re
import subprocess
import sys
import time

STEP = re.compile(r"^cmake (?:-S \S+ )?(-B|--build) (\S+)")
PERCENT = re.compile(r"^\[\s*(\d+)%\]")
# What a build that goes well prints: progress, not diagnostics.
PROGRESS = re.compile(r"^(\[\s*\d+%\] |g?make(\[\d+\])?: (Entering|Leaving) directory|Consolidate compiler generated "
                      r"dependencies|-- )")


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    log_path, command = argv[0], argv[1:]
    tty = sys.stdout.isatty()
    started = time.monotonic()
    step, trees, lines = "", [], []
    with open(log_path, "w", encoding="utf-8", errors="replace") as log:
        run = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
        for line in run.stdout:
            log.write(line)
            lines.append(line)
            found = STEP.match(line)
            if found:
                step = ("configuring " if found.group(1) == "-B" else "building ") + found.group(2)
                if found.group(2) not in trees:
                    trees.append(found.group(2))
                sys.stdout.write(("\r\033[K" if tty else "") + step + ("" if tty else "\n"))
            elif tty and step and PERCENT.match(line):
                sys.stdout.write(f"\r\033[K{step} [{PERCENT.match(line).group(1)}%]")
            sys.stdout.flush()
        code = run.wait()
    if tty and step:
        sys.stdout.write("\r\033[K")
    if code != 0:
        said = "".join(l for l in lines if not PROGRESS.match(l)).rstrip()
        print(said)
        print(f"the build failed (exit {code}); its whole output: {log_path}")
    else:
        print(f"built {', '.join(trees) or 'everything'} in {time.monotonic() - started:.0f} s (log: {log_path})")
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
