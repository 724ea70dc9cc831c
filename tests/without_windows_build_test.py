#!/usr/bin/env python3
# Without the Windows build tree, every test of this tree that needs a file of it fails at once, saying
# which file is missing and that `make win` builds it, instead of with what objdump, realpath or
# objcopy say of a missing file: each such test's command, as ctest holds it, run with the Windows
# tree's folder named where there is none.
#
#   tests/without_windows_build_test.py TREE WINDOWS_TREE
import json
import os
import subprocess
import sys
import tempfile

TREE, WINDOWS_TREE = (os.path.abspath(a) for a in sys.argv[1:3])
THIS_TEST = "Artifacts.WithoutTheWindowsBuild"


def main():
    listed = subprocess.run(["ctest", "--show-only=json-v1"], cwd=TREE, capture_output=True, text=True, check=True)
    tests = [t for t in json.loads(listed.stdout)["tests"]
             if t["name"] != THIS_TEST and any(WINDOWS_TREE in a for a in t.get("command", []))]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        missing = os.path.join(scratch, "no-win32")
        for test in tests:
            properties = {p["name"]: p["value"] for p in test.get("properties", [])}
            command = [a.replace(WINDOWS_TREE, missing) for a in test["command"]]
            try:
                run = subprocess.run(command, cwd=properties.get("WORKING_DIRECTORY", TREE), capture_output=True,
                                     text=True, timeout=60, stdin=subprocess.DEVNULL)
            except subprocess.TimeoutExpired:
                failures.append(f"{test['name']}: still running after 60 s without the Windows build")
                continue
            said = (run.stdout + run.stderr).strip()
            if run.returncode == 0:
                failures.append(f"{test['name']}: passed without the Windows build:\n{said}")
            elif "missing (make win builds it)" not in said or "No such file" in said:
                failures.append(f"{test['name']}: does not say the file is missing and that make win builds it:\n{said}")
            else:
                print(f"{test['name']} says: {said.splitlines()[-1]}")
    if not tests:
        failures.append(f"no test of {TREE} names a file in {WINDOWS_TREE}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
