#!/usr/bin/env bash
# The soak with Vantorel.asi under Wine: build/win32/vantorel-soak.exe (the soak of
# tests/soak/soak_main.cpp on the launcher of the Windows simulator) headless in the tests' private
# prefix. Its checks and output are the Linux soak's; the run's time is printed after it.
#
#   tests/soak_wine.sh WINDOWS_SOAK WINE_PREFIX [FRAMES] [SEED]
set -uo pipefail
soak=$(realpath -m "$1")
prefix=$(realpath -m "$2")
frames=${3:-1000000}
seed=${4:-1}

for tool in wine wineserver; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool not found (make test installs wine and wine32:i386)"; exit 1; }
done
[[ -f $soak ]] || { echo "FAIL: $soak missing (make win builds it)"; exit 1; }
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

started=$(date +%s.%N)
wine "$soak" "$frames" "$seed" </dev/null
status=$?
wineserver -k 2>/dev/null || true
echo "timing: $(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')s under Wine"
exit $status
