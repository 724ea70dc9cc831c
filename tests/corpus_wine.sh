#!/usr/bin/env bash
# Every input of the fuzz corpus through the plug-in as the host loads it, in both builds:
# build/linux32/vantorel-corpus-trace with vantorel.so, and build/win32/vantorel-corpus-trace.exe
# with Vantorel.asi under Wine (headless, in the tests' private prefix). Each writes a trace of the
# settings file, the record and the log after every frame (tests/fuzz/corpus_trace_main.cpp says
# what is in it, and why nothing in it differs between the builds by nature); the two traces must be
# the same, byte for byte. A difference is named by its input and frame.
#
#   tests/corpus_wine.sh LINUX_PROGRAM WINDOWS_PROGRAM CORPUS OUT_DIR WINE_PREFIX
set -uo pipefail
linux_program=$(realpath -m "$1")
windows_program=$(realpath -m "$2")
corpus=$(realpath -m "$3")
out=$(realpath -m "$4")
prefix=$(realpath -m "$5")

for tool in wine wineserver; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool not found (make test installs wine and wine32:i386)"; exit 1; }
done
[[ -f $windows_program ]] || { echo "FAIL: $windows_program missing (make win builds it)"; exit 1; }
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

rm -rf "$out"
mkdir -p "$out/linux" "$out/windows"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

t0=$(now)
(cd "$out/linux" && "$linux_program" trace.txt "$corpus") || fail "the Linux replay ended with status $?"
t_linux=$(elapsed "$t0" "$(now)")

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
t0=$(now)
(cd "$out/windows" && timeout 240 wine "$windows_program" trace.txt "$corpus" </dev/null) ||
    fail "the replay under Wine ended with status $?"
t_wine=$(elapsed "$t0" "$(now)")
wineserver -k 2>/dev/null || true

for side in linux windows; do
    grep -h '^broken:' "$out/$side/trace.txt" 2>/dev/null | head -n 5 | sed "s/^/$side: /"
done

# Where line `$3` of trace `$1` is: the input it belongs to, and the frame.
whereabouts() {
    awk -v stop="$2" '
        /^input / { input = substr($2, 1, length($2) - 1); frame = "before its first frame" }
        /^frame / { frame = "frame " substr($2, 1, length($2) - 1) }
        /^end: / { input = ""; frame = "" }
        NR == stop { exit }
        END { if (input == "") print "the end of the trace"; else print "input " input ", " frame }' "$1"
}

linux_trace=$out/linux/trace.txt
windows_trace=$out/windows/trace.txt
if [[ -f $linux_trace && -f $windows_trace ]]; then
    if cmp -s "$linux_trace" "$windows_trace"; then
        echo "identical: $(grep -c '^input ' "$linux_trace") inputs, $(grep -c '^frame ' "$linux_trace") frames"
    else
        line=$(cmp "$linux_trace" "$windows_trace" 2>&1 | grep -o 'line [0-9]*' | head -n 1 | cut -d' ' -f2)
        line=${line:-1}
        fail "the builds differ at $(whereabouts "$linux_trace" "$line") (line $line of the traces)"
        echo "  linux:   $(sed -n "${line}p" "$linux_trace" | cut -c1-300)"
        echo "  windows: $(sed -n "${line}p" "$windows_trace" | cut -c1-300)"
    fi
else
    fail "a trace is missing"
fi

echo "timing: linux ${t_linux}s, wine ${t_wine}s"
if ((failures == 0)); then
    echo "corpus under Wine: PASS"
else
    echo "corpus under Wine: FAIL ($failures)"
    exit 1
fi
