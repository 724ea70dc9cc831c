#!/usr/bin/env bash
# vantorel-cfg.exe under Wine against build/linux32/vantorel-cfg: the same commands, one after the
# other on a settings file of each, must leave the same bytes, print the same text (line ends
# aside, and the one phrase that names how to unlock a read-only file on each system) and end with
# the same status. Then, each from a fresh start in both folders: what stands in the file's way (a
# folder, a missing folder, a text file, a zero-filled file, a folder, a file or a link at the
# temporary name, a file at every temporary name, a link to a folder given as the file, a read-only
# file), output that cannot be
# written, and, as an unprivileged user (with a Wine prefix of its own), folders that forbid new
# files or replacing the file. A link at the temporary name points outside the folder: the file it
# points to must be there afterwards on both systems (Wine shows a link to a file as a plain file
# and removes the file through it). Last, the Windows tool alone with the names Windows keeps for
# devices and pipes, and its own words for the read-only attribute.
#
#   tests/cfgtool_wine.sh LINUX_TOOL WINDOWS_TOOL OUT_DIR WINE_PREFIX
set -uo pipefail
set -f # the commands' words are split but never expanded ("/?" is a word of its own)
linux_tool=$(realpath -m "$1")
windows_tool=$(realpath -m "$2")
out=$(realpath -m "$3")
prefix=$(realpath -m "$4")

command -v wine >/dev/null || { echo "FAIL: wine not found (make test installs wine and wine32:i386)"; exit 1; }
[[ -f $windows_tool ]] || { echo "FAIL: $windows_tool missing (make win builds it)"; exit 1; }
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

# The unprivileged user (root passes every permission check) and its own prefix, since Wine runs
# only in a prefix its user owns.
nobody=65534
as_nobody=(setpriv --reuid=$nobody --regid=$nobody --clear-groups env HOME="$out/nobody-home")
nobody_prefix=$prefix-nobody

# One server for all the runs: one that shuts down as the next run starts can fail that run.
WINEPREFIX=$prefix wineserver -p30

rm -rf "$out"
mkdir -p "$out/linux" "$out/windows"
# Each side's folder as its tool names it from the root: Wine shows the Linux root as drive Z:.
export linux_root=$out/linux windows_root="Z:${out//\//\\}\\windows"
failures=0
step=0
linux_unlock="give it back its write permission (chmod u+w)"

# Runs one command in both folders ($1: its words, as a shell splits them; $2: where its output
# goes, a file of its own unless named; $3: "nobody" to run it unprivileged) and compares.
run_both() {
    step=$((step + 1))
    local words=$1 target=${2:-} user=${3:-} pfx=$prefix runner=()
    if [[ $user == nobody ]]; then
        runner=("${as_nobody[@]}")
        pfx=$nobody_prefix
    fi
    (cd "$out/linux" && "${runner[@]}" "$linux_tool" $words >"${target:-out.$step}" 2>"err.$step"
        echo $? >"status.$step")
    (cd "$out/windows" && WINEPREFIX=$pfx timeout 60 "${runner[@]}" wine "$windows_tool" $words </dev/null \
        >"${target:-out.$step}" 2>"err.$step"
        echo $? >"status.$step")
    [[ -z $target ]] || touch "$out/linux/out.$step" "$out/windows/out.$step"
    sed -i 's/\r$//' "$out/windows/out.$step" "$out/windows/err.$step"
    # A path from the root (where a missing file was looked for, a new file made) names each side's
    # own folder, in each system's form: both become FOLDER/..., with slashes.
    perl -pi -e 's{\Q$ENV{linux_root}\E}{FOLDER}g' "$out/linux/out.$step" "$out/linux/err.$step"
    perl -pi -e 's{\Q$ENV{windows_root}\E((?:\\[^\s\\]*)*)}{"FOLDER" . ($1 =~ tr|\\|/|r)}ge' \
        "$out/windows/out.$step" "$out/windows/err.$step"
    # How to take the lock off, in each system's words: the messages are compared as unwrapped lines.
    sed -i -z 's/\n  / /g' "$out/linux/err.$step" "$out/windows/err.$step"
    sed -i "s/clear its read-only attribute/$linux_unlock/" "$out/windows/err.$step"
    local differs=0
    local files
    files=$( (cd "$out/linux" && find . -name '*.cfg' -type f) && (cd "$out/windows" && find . -name '*.cfg' -type f))
    for f in "out.$step" "err.$step" "status.$step" $(sort -u <<<"$files"); do
        [[ ! -e $out/linux/$f && ! -e $out/windows/$f ]] && continue # `show` makes no file
        if ! cmp -s "$out/linux/$f" "$out/windows/$f"; then
            echo "FAIL: '$words': $f differs (< Linux, > Windows)"
            case $f in
            *.cfg) diff <(od -A d -t x1 "$out/linux/$f" 2>&1) <(od -A d -t x1 "$out/windows/$f" 2>&1) | head -n 10 ;;
            *) diff "$out/linux/$f" "$out/windows/$f" | head -n 20 ;;
            esac
            differs=1
        fi
    done
    failures=$((failures + differs))
    ((differs == 0)) && echo "same: vantorel-cfg $words (status $(cat "$out/linux/status.$step"))"
}

# The same set-up in both folders, then the command in both.
case_both() {
    local setup=$1
    shift
    for side in linux windows; do (cd "$out/$side" && set +f && eval "$setup"); done
    run_both "$@"
}

commands=(
    "show"
    "set fov 90"
    "SET FOV 85"
    "set chord ctrl+0x5a"
    "set chord Alt+ALT"
    "set mouse-sensitivity 9"
    "--force set mouse-sensitivity 9"
    "set mouse-sensitivity -1 --force"
    "set vehicle-offset 130 0 0.1 -0.05"
    "set foot-offset 1e-3 -0.2 +0.2"
    "set foot-offset 1 0 -1"
    "set fov-aim-b 0.1"
    "set fov nan"
    "set fov +-90"
    "set fov 1e-50"
    "set fov 90,5"
    "set fvo 90"
    "shwo"
    "--froce show"
    "--file=Vantorel.cfg show"
    "--file a.cfg --file=b.cfg show"
    "set chord ctrl + f"
    "set vehicle-offset 160 0 0 0"
    "set chord alt+nosuch"
    "set chord ctlr+f"
    "fov 90"
    "set fov"
    "set mouse-sensitivity 1e-40"
    "--file missing.cfg show"
    "--file missing.cfg set fov 90"
    "set invert-gamepad ON"
    "Show"
    "reset"
    "show"
    "help"
    "/?"
    ""
    "--version"
    "--version extra"
)
for c in "${commands[@]}"; do run_both "$c"; done

# A whole settings file with the defaults, made by the Linux tool in either folder.
start='rm -rf ./* && "$linux_tool" reset >/dev/null'
case_both "rm -rf ./* && mkdir Vantorel.cfg" "show"
case_both "rm -rf ./* && mkdir game" "--file=game show"
case_both "rm -rf ./*" "--file nosuch/Vantorel.cfg set fov 90"
case_both "rm -rf ./* && printf 'fov = 90\n' >Vantorel.cfg" "show"
case_both "rm -rf ./* && printf 'fov = 90\n' >Vantorel.cfg" "set fov 95"
case_both "rm -rf ./* && head -c 884 /dev/zero >Vantorel.cfg" "show"
case_both "rm -rf ./* && head -c 884 /dev/zero >Vantorel.cfg" "set fov 90"
case_both "rm -rf ./* && head -c 884 /dev/zero >Vantorel.cfg" "--force set fov 90"
case_both "$start && mkdir Vantorel.cfg.tmp" "set fov 90"
case_both "rm -rf ./* && mkdir Vantorel.cfg.tmp" "set fov 80"
case_both "$start && printf stale >Vantorel.cfg.tmp" "set fov 85"
# Every name a new file is tried under taken: the record goes over the file in place, bytes 0A (in
# 0.105 and 0.01) written as they are, not as a line end.
taken='for n in "" .1 .2 .3 .4 .5 .6 .7 .8 .9; do printf stale >"Vantorel.cfg$n.tmp"; done'
case_both "$start && $taken" "set foot-offset 0.105 0.01 0"
# Links: the victim of each side lies outside its folder.
victim() { printf 'not the settings\n' >"$out/victim-$1"; }
case_both "$start && victim \$side && ln -s ../victim-\$side Vantorel.cfg.tmp" "set fov 75"
for side in linux windows; do
    [[ $(cat "$out/victim-$side" 2>/dev/null) == "not the settings" && -L $out/$side/Vantorel.cfg.tmp ]] ||
        { echo "FAIL: the $side tool removed or wrote what a link at Vantorel.cfg.tmp points to"; failures=$((failures + 1)); }
done
case_both "$start && ln -s ../nowhere-\$side Vantorel.cfg.tmp" "set fov 95"
for side in linux windows; do
    [[ ! -e $out/nowhere-$side ]] || { echo "FAIL: the $side tool made a file through a link"; failures=$((failures + 1)); }
done
# A link to a folder is a reparse point under Wine too (a link to a file looks like the file there).
case_both "rm -rf ./* && mkdir game && ln -s game link.cfg" "--file link.cfg show"
case_both "$start" "show" /dev/full
case_both "$start" "set fov 90" /dev/full
# The player's lock: a read-only file is not replaced (MoveFileExA refuses it on Windows).
case_both "$start && chmod a-w Vantorel.cfg" "set fov 80"
grep -qF "clear its read-only attribute to change it" <(cd "$out/windows" && WINEPREFIX=$prefix timeout 60 \
    wine "$windows_tool" set fov 80 </dev/null 2>&1 | tr -d '\r' | sed -z 's/\n  / /g') ||
    { echo "FAIL: the Windows tool does not name the read-only attribute"; failures=$((failures + 1)); }

# Unprivileged: a folder without write permission, with a settings file anyone may write and
# without one; a folder where anyone may make files but only their owner replace them.
if (($(id -u) == 0)); then
    mkdir -p "$out/nobody-home" "$nobody_prefix"
    chown $nobody:$nobody "$out/nobody-home" "$nobody_prefix"
    # The first run makes the prefix and says so on stderr: not one of the compared runs.
    WINEPREFIX=$nobody_prefix timeout 120 "${as_nobody[@]}" wine "$windows_tool" --version </dev/null >/dev/null 2>&1
    WINEPREFIX=$nobody_prefix "${as_nobody[@]}" wineserver -p30
    ro_game='rm -rf ./* && mkdir game && "$linux_tool" --file game/Vantorel.cfg reset >/dev/null && chmod 666 game/Vantorel.cfg && chmod 555 game'
    case_both "$ro_game" "--file game/Vantorel.cfg set fov 90" "" nobody
    case_both "chmod 755 game && rm -f game/Vantorel.cfg && chmod 555 game" "--file game/Vantorel.cfg set fov 90" "" nobody
    shared='chmod 755 game; rm -rf ./* && mkdir -m 1777 shared && "$linux_tool" --file shared/Vantorel.cfg reset >/dev/null && chmod 666 shared/Vantorel.cfg'
    case_both "$shared" "--file shared/Vantorel.cfg set fov 90" "" nobody
    [[ -e $out/windows/shared/Vantorel.cfg.tmp ]] && { echo "FAIL: the Windows tool left shared/Vantorel.cfg.tmp"; failures=$((failures + 1)); }
    WINEPREFIX=$nobody_prefix "${as_nobody[@]}" wineserver -k 2>/dev/null || true
    chmod -R u+w "$out/linux" "$out/windows"
else
    echo "skipped: the unprivileged cases (they need root, to run the tools as another user)"
fi

# Windows only: the device and pipe names, refused before anything is opened.
export WINEPREFIX=$prefix
for c in "NUL:set fov 90:is a device" "con.cfg:show:is a device" 'COM1:reset:is a device' \
    '\\.\pipe\vantorel:show:is a pipe'; do
    IFS=: read -r path words message <<<"$c"
    (cd "$out/windows" && timeout 60 wine "$windows_tool" --file "$path" $words </dev/null >device.out 2>device.err)
    status=$?
    if ((status == 1)) && grep -qF "$path $message, not a settings file" "$out/windows/device.err"; then
        echo "refused: vantorel-cfg.exe --file $path $words (status 1)"
    else
        echo "FAIL: vantorel-cfg.exe --file $path $words: status $status, $(tr -d '\r' <"$out/windows/device.err")"
        failures=$((failures + 1))
    fi
done
wineserver -k 2>/dev/null || true

if ((failures == 0)); then
    echo "cfgtool under Wine: PASS"
else
    echo "cfgtool under Wine: FAIL ($failures)"
    exit 1
fi
