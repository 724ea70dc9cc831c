#!/usr/bin/env bash
# The shipped DLL under a Windows loader, compared with the shared object under Linux.
#
#   tests/crosscheck.sh LINUX_SIM WINDOWS_SIM OUT_DIR WINE_PREFIX
#
# 1. Checks the Windows simulator's image: based at 0x400000 without relocations, the host range
#    0x401000..0x9FFFFF its first section (uninitialised), everything of its own above 0x9FFFFF.
# 2. Runs `--crosscheck` of the same program in both builds: build/linux32/vantorel-crosscheck
#    (vantorel.so through dlopen) and, under Wine, build/win32/vantorel-sim.exe (Vantorel.asi through
#    LoadLibraryA, the system's VirtualProtect, GetModuleHandleA, GetKeyState and MoveFileExA),
#    headless, in a private prefix.
# 3. Requires every file the two sessions wrote (trace, settings file, log, pictures) to be identical,
#    but for one line: the log's first line holds the local date and time of the start, which under
#    Wine is the system's clock and in the Linux simulator a fixed time. That line must have the same
#    form in both logs (the date and time in the same place, CR LF at its end) and is compared with
#    the date and time masked; every other byte of the logs must be identical.
# 4. Edition 1.0's session runs with a link at Vantorel.cfg.tmp, the plug-in's usual name for a new
#    settings file, to a file outside the folder, as a player's or another program's may be: Wine
#    shows a link to a file as a plain file and removes the file through it. The plug-in must leave
#    the link and the file it points to as they were, and leave no new file of its own behind.
set -uo pipefail

linux_sim=$(realpath -m "$1")
windows_sim=$(realpath -m "$2")
out=$3
prefix=$4

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
t_start=$(now)

for tool in wine wineserver i686-w64-mingw32-objdump; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool not found (make test installs wine and wine32:i386)"; exit 1; }
done
[[ -f $windows_sim ]] || { echo "FAIL: $windows_sim missing (make win builds it)"; exit 1; }

# --- the launcher's image --------------------------------------------------------------------------
sections=$(i686-w64-mingw32-objdump -h "$windows_sim")
headers=$(i686-w64-mingw32-objdump -p "$windows_sim")
first=$(awk '$1 ~ /^[0-9]+$/ { print $2, $3, $4; exit }' <<<"$sections")
[[ $first == ".hostimg 005ff000 00401000" ]] || fail "first section of the launcher is '$first'"
grep -A1 '^ *0 \.hostimg' <<<"$sections" | tail -n 1 | grep -qx '[[:space:]]*ALLOC' ||
    fail "the host range section is not plain uninitialised data"
while read -r name vma; do
    ((0x$vma >= 0xA00000)) || fail "launcher section $name at 0x$vma lies in the host range"
done < <(awk '$1 ~ /^[0-9]+$/ && $2 != ".hostimg" { print $2, $4 }' <<<"$sections")
grep -q '^ImageBase[[:space:]]*00400000$' <<<"$headers" || fail "launcher image base is not 0x400000"
grep -q 'relocations stripped' <<<"$headers" || fail "the launcher carries relocations"
launcher_dlls=$(awk '/DLL Name:/ { print $3 }' <<<"$headers" | sort | tr '\n' ' ')
[[ $launcher_dlls == "KERNEL32.dll USER32.dll msvcrt.dll " ]] || fail "launcher imports from: $launcher_dlls"

# --- the two sessions ------------------------------------------------------------------------------
rm -rf "$out"
mkdir -p "$out/linux" "$out/windows"
for side in linux windows; do
    printf 'not the settings\n' >"$out/victim-$side"
    ln -s "../victim-$side" "$out/$side/Vantorel.cfg.tmp"
done
t0=$(now)
# Without address randomisation the plug-in lands at the same place in every Linux run, as the DLL
# does under Wine, so a run that passes once passes every time.
norandom=()
setarch -R true 2>/dev/null && norandom=(setarch -R)
(cd "$out" && "${norandom[@]}" "$linux_sim" --crosscheck linux >linux.log 2>&1) ||
    fail "Linux session failed: $(cat "$out/linux.log")"
t_linux=$(elapsed "$t0" "$(now)")

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
first_start=no
[[ -f $prefix/system.reg ]] || first_start=yes
t0=$(now)
(cd "$out" && timeout 180 wine "$windows_sim" --crosscheck windows </dev/null >windows.log 2>&1)
rc=$?
t_wine=$(elapsed "$t0" "$(now)")
wineserver -k 2>/dev/null || true
((rc == 0)) || fail "Windows session under Wine exited with $rc: $(tail -n 5 "$out/windows.log")"

# Each session names its traces where they are (edition 1.1 writes into its subfolder).
for build in linux windows; do
    named=$(sed -n 's/^crosscheck: edition .*, trace in \(.*\)$/\1/p' "$out/$build.log" | tr -d '\r')
    [[ -n $named ]] || fail "the $build session names no trace"
    [[ $(sort <<<"$named" | uniq -d) == "" ]] || fail "the $build session names one trace twice: $(tr '\n' ' ' <<<"$named")"
    for trace in $named; do
        [[ -f $out/$trace ]] || fail "the $build session names $trace, which is not there"
    done
done

for side in linux windows; do
    [[ -L $out/$side/Vantorel.cfg.tmp && $(cat "$out/victim-$side" 2>/dev/null) == "not the settings" ]] ||
        fail "the $side session removed or wrote what the link at Vantorel.cfg.tmp points to"
    left=$(cd "$out/$side" && find . -name '*.tmp' -type f)
    [[ -z $left ]] || fail "the $side session left $left behind"
done

# --- compare ---------------------------------------------------------------------------------------
# The log's first line, "started YYYY-MM-DD HH:MM:SS (local time)" and CR LF; the log with its date
# and time masked.
started=$'^started [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \\(local time\\)\r$'
mask_start() { sed -E '1s/^started [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} /started DATE TIME /' "$1"; }
if [[ -d $out/linux && -d $out/windows ]]; then
    linux_files=$(cd "$out/linux" && find . -type f | sort)
    windows_files=$(cd "$out/windows" && find . -type f | sort)
    [[ $linux_files == "$windows_files" ]] ||
        fail "the sessions wrote different files: linux [$(tr '\n' ' ' <<<"$linux_files")] windows [$(tr '\n' ' ' <<<"$windows_files")]"
    for f in $linux_files; do
        [[ -f $out/windows/$f ]] || continue
        if [[ $(basename "$f") == Vantorel.log ]]; then
            for side in linux windows; do
                head -n 1 "$out/$side/$f" | grep -qE "$started" ||
                    fail "$side ${f#./}: the first line is not the start's date and time: $(head -n 1 "$out/$side/$f")"
            done
            if cmp -s <(mask_start "$out/linux/$f") <(mask_start "$out/windows/$f"); then
                echo "identical: ${f#./} ($(stat -c %s "$out/linux/$f") bytes, the start's date and time masked)"
            else
                fail "${f#./} differs between the builds"
                diff <(mask_start "$out/linux/$f") <(mask_start "$out/windows/$f") | head -n 20
            fi
            continue
        fi
        if cmp -s "$out/linux/$f" "$out/windows/$f"; then
            echo "identical: ${f#./} ($(stat -c %s "$out/linux/$f") bytes)"
        else
            fail "${f#./} differs between the builds"
            case $f in
            *.txt) diff "$out/linux/$f" "$out/windows/$f" | head -n 20 ;;
            *) cmp "$out/linux/$f" "$out/windows/$f" | head -n 5 ;;
            esac
        fi
    done
fi

echo "timing: linux ${t_linux}s, wine ${t_wine}s (prefix created: $first_start), total $(elapsed "$t_start" "$(now)")s"
if ((failures == 0)); then
    echo "crosscheck: PASS"
else
    echo "crosscheck: FAIL ($failures)"
    exit 1
fi
