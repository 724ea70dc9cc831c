#!/usr/bin/env python3
# The plug-in's folders are floors: a file may include from its own floor or the ones below it, never
# from above, and the two features on floor 3 never include each other. Prints every include that
# breaks this and fails; run from the repository's root (or give it as the first argument).
import os, re, subprocess, sys

FLOOR = {"platform": 0, "kit": 1, "settings": 2, "camera": 3, "animation": 3, "plugin": 4}
root = sys.argv[1] if len(sys.argv) > 1 else "."
files = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
                       capture_output=True, text=True, check=True).stdout.split()
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
bad = []
for path in files:
    folder = path.split("/")[0]
    if folder not in FLOOR or not path.endswith((".h", ".cpp", ".S")) or not os.path.exists(os.path.join(root, path)):
        continue
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            m = include.match(line)
            target = m.group(1).split("/")[0] if m else None
            if target not in FLOOR or target == folder:
                continue
            if FLOOR[target] >= FLOOR[folder]:
                bad.append("%s:%d includes %s" % (path, number, m.group(1)))
for line in bad:
    print(line)
print("%d include(s) against the floors" % len(bad) if bad else "every include runs down or stays on its floor")
sys.exit(1 if bad else 0)
