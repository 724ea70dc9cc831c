#!/usr/bin/env python3
# The plug-in's layout rules (README.md's Layout, kit/README.md), checked on the sources:
# - The folders are floors: a file may include from its own floor or the ones below it, never from
#   above, and the two features on floor 3 never include each other.
# - The kit's files are in tiers: a kit file includes kit files of its own tier or a lower one only,
#   and no kit file includes, directly or through others, one that includes it (a header and its
#   source count as one file). Every kit file has a tier.
# - The game's facts live in the kit: outside it no file of the plug-in writes a host address (a
#   number of the host's image written as the kit writes them, six hex digits from 0x400000 to
#   0x9FFFFF; a mask such as 0x007FFFFF is none), defines a HostAddress or a host address table
#   entry, or defines At() or AsPointer(), which kit/host_address.h alone defines; and every entry the
#   kit defines is one of the host address table's (VT_HOST_TABLE), which start-up resolves.
# Prints every line that breaks one and fails; run from the repository's root (or give it as the
# first argument).
import os, re, subprocess, sys

FLOOR = {"platform": 0, "kit": 1, "settings": 2, "camera": 3, "animation": 3, "plugin": 4}

# The kit's tiers, from the ground up (kit/README.md says what each is for).
KIT_TIERS = [
    ("ground", ["host_address", "status", "log", "asm_shared", "call_nesting", "mode_state", "readable",
                "hook_forms"]),
    ("the game's facts", ["host_call", "host_animation", "host_camera", "host_draw", "host_globals",
                          "host_images", "host_matrix", "host_models", "host_pad", "host_player",
                          "host_projection", "host_skeleton", "host_vehicle", "host_weapons",
                          "call_sites"]),
    ("places", ["patch", "other_plugins", "place_record", "place_registry", "place_log", "place"]),
    ("hooks and lists", ["events", "event_thunk", "host_events", "call_claim", "call_chain", "place_list",
                         "mode_places", "edition", "copies"]),
]
KIT_TIER = {stem: n for n, (_, stems) in enumerate(KIT_TIERS) for stem in stems}

root = sys.argv[1] if len(sys.argv) > 1 else "."
files = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
                       capture_output=True, text=True, check=True).stdout.split()
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
host_address = re.compile(r"\b0[xX]([4-9][0-9A-Fa-f]{5})(?![0-9A-Fa-f])")
address_definition = re.compile(r"\b(HostAddress|HostEntry)\s+\w+\s*(\[[^]]*\])?\s*(\{|=)|\bVT_HOST_TABLE\b|"
                                r"\b(At|Fixed)\(\s*0[xX]")
helper_definition = re.compile(r"^\s*(template\s*<[^>]*>\s*)?[\w:<>*&\s]*?\b(At|AsPointer)\s*\([^;]*\)\s*"
                               r"(const\s*)?\{")
table_entry = re.compile(r"\bHostEntry\s+\w+\s*\{")

bad = []
kit_uses = {}
for path in files:
    folder = path.split("/")[0]
    if folder not in FLOOR or not path.endswith((".h", ".cpp", ".S")) or not os.path.exists(os.path.join(root, path)):
        continue
    stem = os.path.splitext(os.path.basename(path))[0]
    if folder == "kit":
        kit_uses.setdefault(stem, set())
        if stem not in KIT_TIER:
            bad.append("%s: a kit file of no tier (tests/check_layers.py, kit/README.md)" % path)
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            where = "%s:%d" % (path, number)
            m = include.match(line)
            if m:
                target = m.group(1).split("/")[0]
                if target in FLOOR and target != folder and FLOOR[target] >= FLOOR[folder]:
                    bad.append("%s includes %s" % (where, m.group(1)))
                if folder == "kit" and target == "kit":
                    used = os.path.splitext(os.path.basename(m.group(1)))[0]
                    if used != stem:
                        kit_uses[stem].add(used)
                        if KIT_TIER.get(used, -1) > KIT_TIER.get(stem, len(KIT_TIERS)):
                            bad.append("%s includes %s, of a higher tier of the kit" % (where, m.group(1)))
                continue
            if folder != "kit":
                if address_definition.search(line):
                    bad.append("%s defines a host address outside the kit" % where)
                elif host_address.search(line):
                    bad.append("%s writes a host address outside the kit" % where)
            elif table_entry.search(line) and "VT_HOST_TABLE" not in line and path != "kit/host_address.cpp":
                bad.append("%s defines an entry outside the host address table" % where)
            if helper_definition.match(line) and path != "kit/host_address.h":
                bad.append("%s defines %s, which kit/host_address.h alone defines" %
                           (where, helper_definition.match(line).group(2)))

# No kit file includes, through any others, one that includes it.
state = {}
def Visit(stem, trail):
    state[stem] = "open"
    for used in sorted(kit_uses.get(stem, ())):
        if state.get(used) == "open":
            cycle = trail[trail.index(used):] + [used]
            bad.append("kit files include each other: " + " -> ".join(cycle))
        elif used not in state:
            Visit(used, trail + [used])
    state[stem] = "done"
for stem in sorted(kit_uses):
    if stem not in state:
        Visit(stem, [stem])

for line in bad:
    print(line)
print("%d line(s) against the layout" % len(bad) if bad else
      "every include runs down or stays on its floor, the kit's in order, and the game's facts are the kit's")
sys.exit(1 if bad else 0)
