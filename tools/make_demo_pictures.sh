#!/usr/bin/env bash
# The demo's pictures in docs/, made from the current built-in session:
#
#   tools/make_demo_pictures.sh DEMO_PROGRAM SCRATCH_FOLDER DOCS_FOLDER [DEMO OPTIONS...]
#
# demo-frame.png is the last frame under the caption below (the field-of-view slider dragged all the
# way up, the view behind the settings window at its widest); demo-plot.png is the session's plot.
# The demo's options (a --scenario of a test's) go after the folders.
set -euo pipefail
[[ $# -ge 3 ]] || { sed -n '2,7s/^# \{0,1\}//p' "$0" >&2; exit 2; }
demo=$1
scratch=$2
docs=$3
shift 3
caption='Drag the field-of-view slider up: the view behind the window widens'

rm -rf "$scratch"
"$demo" --out "$scratch" --png-every 1 "$@" >"$scratch.log" 2>&1 ||
    { cat "$scratch.log" >&2; echo "the demo failed (its output: $scratch.log)" >&2; exit 1; }
# The trace's last column is the caption, in double quotes.
frame=$(awk -F, -v tail=",\"$caption\"" 'substr($0, length($0) - length(tail) + 1) == tail { f = $1 } END { print f }' \
    "$scratch/trace.csv")
[[ -n $frame ]] || { echo "no frame of the demo is captioned \"$caption\" ($scratch/trace.csv)" >&2; exit 1; }
cp "$scratch/frames/$(printf 'frame_%05u.png' "$frame")" "$docs/demo-frame.png"
cp "$scratch/plot.png" "$docs/demo-plot.png"
echo "$docs/demo-frame.png: frame $frame of the demo, the last under \"$caption\""
echo "$docs/demo-plot.png: the demo's plot"
