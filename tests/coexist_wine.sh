#!/usr/bin/env bash
# Vantorel beside another plug-in under a Windows loader: build/win32/vantorel-coexist.exe (the
# session of tests/coexist/coexist_session.h on the launcher of the Windows simulator, with
# Vantorel.asi and Neighbour.asi from its folder) headless in the tests' private prefix, each case in
# its own folder below OUT_DIR. Its checks are the black-box tests' (Orders/Coexist.*).
#
#   tests/coexist_wine.sh WINDOWS_COEXIST OUT_DIR WINE_PREFIX
set -uo pipefail
program=$(realpath -m "$1")
out=$(realpath -m "$2")
prefix=$(realpath -m "$3")

for tool in wine wineserver; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool not found (make test installs wine and wine32:i386)"; exit 1; }
done
[[ -f $program ]] || { echo "FAIL: $program missing (make win builds it)"; exit 1; }
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

rm -rf "$out"
mkdir -p "$out"
(cd "$(dirname "$program")" && timeout 180 wine "$program" "$(winepath -w "$out" 2>/dev/null || echo "$out")" </dev/null)
status=$?
wineserver -k 2>/dev/null || true
exit $status
