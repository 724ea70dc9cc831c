#!/usr/bin/env bash
# Builds the Windows launcher prototype and the probe DLL from scratch, runs them under Wine without a
# display, and prints PASS or FAIL with timings.
#
#   tools/run_wine_probe.sh            clean build folder, fresh Wine prefix
#   KEEP_PREFIX=1 tools/run_wine_probe.sh   reuse the prefix from an earlier run (saves its creation)
#   BUILD_DIR=... chooses the build folder (default build/wine-probe)
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
src=$root/sim/windows
build=${BUILD_DIR:-$root/build/wine-probe}
prefix=$build/prefix

CXX=${CXX:-i686-w64-mingw32-g++}
OBJDUMP=i686-w64-mingw32-objdump
CXXFLAGS=(-std=c++17 -O2 -Wall -Wextra -Werror -msse2 -mfpmath=sse)
STATIC_RT=(-static-libgcc -static-libstdc++)
# Launcher: fixed base, no relocations (it must sit at 0x400000 or not load), the reserve section
# first at 0x401000 and the launcher's own code from 0xA00000 on.
LAUNCHER_LDFLAGS=(-s -Wl,--image-base,0x400000 -Wl,--disable-dynamicbase -Wl,--disable-reloc-section
    -Wl,--section-start=.hostimg=0x401000 -Wl,-Ttext=0xA00000)
# Probe DLL: built like the plug-in; no automatic exports and no export directory. The discard script
# would also hide an export that crept in (a stray dllexport), so ld lists what it exported in a .def
# file, which must stay empty.
DLL_LDFLAGS=(-shared -s -Wl,--exclude-all-symbols -Wl,-T,"$src/no_export_table.ld"
    -Wl,--output-def,"$build/probe.def")

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }

command -v "$CXX" >/dev/null || { echo "FAIL: $CXX not found (Debian package g++-mingw-w64-i686)"; exit 1; }
if ! command -v wine >/dev/null; then
    "$root/tools/install_wine.sh" || { echo "FAIL: installing Wine"; exit 1; }
fi

t_start=$(now)
if [[ ${KEEP_PREFIX:-0} == 1 && -d $prefix ]]; then
    find "$build" -mindepth 1 -maxdepth 1 ! -name prefix -exec rm -rf {} +
else
    rm -rf "$build"
fi
mkdir -p "$build"

# --- build ---------------------------------------------------------------------------------------
t0=$(now)
"$CXX" "${CXXFLAGS[@]}" -c "$src/launcher.cpp" -o "$build/launcher.o" &&
    "$CXX" -c "$src/host_range.S" -o "$build/host_range.o" &&
    "$CXX" "${STATIC_RT[@]}" "${LAUNCHER_LDFLAGS[@]}" "$build/host_range.o" "$build/launcher.o" \
        -o "$build/launcher.exe" &&
    "$CXX" "${CXXFLAGS[@]}" "${STATIC_RT[@]}" "${DLL_LDFLAGS[@]}" "$src/probe.cpp" -o "$build/probe.dll" ||
    { echo "FAIL: build"; exit 1; }
t_build=$(elapsed "$t0" "$(now)")

# --- static checks of the two images -------------------------------------------------------------
"$OBJDUMP" -h "$build/launcher.exe" >"$build/launcher.sections"
"$OBJDUMP" -p "$build/launcher.exe" >"$build/launcher.headers"
"$OBJDUMP" -p "$build/probe.dll" >"$build/probe.headers"

first_section=$(awk '$1 ~ /^[0-9]+$/ { print $2, $3, $4; exit }' "$build/launcher.sections")
[[ $first_section == ".hostimg 005ff000 00401000" ]] || fail "launcher first section is '$first_section'"
while read -r name vma; do
    ((0x$vma >= 0xA00000)) || fail "launcher section $name at 0x$vma lies inside the host range"
done < <(awk '$1 ~ /^[0-9]+$/ && $2 != ".hostimg" { print $2, $4 }' "$build/launcher.sections")
grep -q '^ImageBase[[:space:]]*00400000$' "$build/launcher.headers" || fail "launcher image base is not 0x400000"
grep -q 'relocations stripped' "$build/launcher.headers" || fail "launcher still carries relocations"
# The reservation must be uninitialised data: no bytes in the file, nothing for the loader to read.
grep -A1 '^ *0 \.hostimg' "$build/launcher.sections" | tail -n 1 | grep -qx '[[:space:]]*ALLOC' ||
    fail "launcher .hostimg is not a plain uninitialised section"

imports=$(awk '/DLL Name:/ { print $3 }' "$build/probe.headers" | sort | tr '\n' ' ')
[[ $imports == "KERNEL32.dll USER32.dll msvcrt.dll " ]] || fail "probe.dll imports: $imports"
grep -q '^Entry 0 00000000 00000000 Export Directory' "$build/probe.headers" || fail "probe.dll has an export directory"
grep -q 'There is an export table' "$build/probe.headers" && fail "probe.dll has an export table"
[[ -f $build/probe.def ]] || fail "ld wrote no probe.def"
grep -q '^[[:space:]]' "$build/probe.def" && fail "probe.dll would export: $(grep '^[[:space:]]' "$build/probe.def" | tr -s ' \n' ' ')"

# --- Wine prefix ---------------------------------------------------------------------------------
t0=$(now)
if [[ ! -f $prefix/system.reg ]]; then
    wineboot -i >"$build/wineboot.log" 2>&1 || fail "wineboot -i (see $build/wineboot.log)"
fi
t_prefix=$(elapsed "$t0" "$(now)")

# --- run -----------------------------------------------------------------------------------------
t0=$(now)
(cd "$build" && timeout 120 wine launcher.exe </dev/null >run.log 2>run.err)
rc=$?
t_run=$(elapsed "$t0" "$(now)")
cat "$build/run.log"
[[ $rc == 0 ]] || fail "launcher exit code $rc (stderr in $build/run.err)"
tail -n 1 "$build/run.log" | grep -q '^PASS' || fail "launcher did not report PASS"
[[ $(cat "$build/x.cfg" 2>/dev/null) == new ]] || fail "x.cfg in the working folder does not hold the new contents"

# End the prefix's wineserver that this run started.
wineserver -k 2>/dev/null || true

t_total=$(elapsed "$t_start" "$(now)")
echo "timing: build ${t_build}s, prefix ${t_prefix}s, run ${t_run}s, total ${t_total}s"
if ((failures == 0)); then
    echo "PASS"
else
    echo "FAIL ($failures)"
    exit 1
fi
