#!/usr/bin/env bash
# vantorel-cfg.exe under Wine against build/linux32/vantorel-cfg: the same commands, one after the
# other on a settings file of each, must leave the same bytes, print the same text (line ends
# aside) and end with the same status.
#
#   tests/cfgtool_wine.sh LINUX_TOOL WINDOWS_TOOL OUT_DIR WINE_PREFIX
set -uo pipefail
linux_tool=$(realpath -m "$1")
windows_tool=$(realpath -m "$2")
out=$3
prefix=$(realpath -m "$4")

command -v wine >/dev/null || { echo "FAIL: wine not found (make test installs wine and wine32:i386)"; exit 1; }
[[ -f $windows_tool ]] || { echo "FAIL: $windows_tool missing (make win builds it)"; exit 1; }
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

commands=(
    "show"
    "set fov 90"
    "set chord ctrl+0x5a"
    "set mouse-sensitivity 9"
    "set vehicle-offset 130 0 0.1 -0.05"
    "set foot-offset 1e-3 -0.2 +0.2"
    "set fov-aim-b 0.1"
    "set fov nan"
    "set vehicle-offset 160 0 0 0"
    "set chord alt+nosuch"
    "set invert-gamepad on"
    "show"
    "reset"
    "show"
    "--version"
)

rm -rf "$out"
mkdir -p "$out/linux" "$out/windows"
failures=0
step=0
run_both() {
    # $1: the words of the command, as a shell splits them.
    step=$((step + 1))
    (cd "$out/linux" && "$linux_tool" $1 >"out.$step" 2>"err.$step"; echo $? >"status.$step")
    (cd "$out/windows" && timeout 60 wine "$windows_tool" $1 </dev/null >"out.$step" 2>"err.$step"; echo $? >"status.$step")
    sed -i 's/\r$//' "$out/windows/out.$step" "$out/windows/err.$step"
    local differs=0
    for f in "out.$step" "err.$step" "status.$step" Vantorel.cfg; do
        [[ ! -e $out/linux/$f && ! -e $out/windows/$f ]] && continue # `show` makes no file
        if ! cmp -s "$out/linux/$f" "$out/windows/$f"; then
            echo "FAIL: '$1': $f differs"
            diff <(od -c "$out/linux/$f" 2>&1) <(od -c "$out/windows/$f" 2>&1) | head -n 10
            differs=1
        fi
    done
    failures=$((failures + differs))
    ((differs == 0)) && echo "same: vantorel-cfg $1 (status $(cat "$out/linux/status.$step"))"
}
for c in "${commands[@]}"; do run_both "$c"; done
# The player's lock: a read-only file is not replaced (MoveFileExA refuses it on Windows).
chmod a-w "$out/linux/Vantorel.cfg" "$out/windows/Vantorel.cfg"
run_both "set fov 80"
wineserver -k 2>/dev/null || true

if ((failures == 0)); then
    echo "cfgtool under Wine: PASS"
else
    echo "cfgtool under Wine: FAIL ($failures)"
    exit 1
fi
