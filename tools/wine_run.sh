#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, headless, in the project's private prefix
# (build/wine, made on first use), from the program's own folder, as the tests do.
#
#   tools/wine_run.sh PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[[ -f $1 ]] || { echo "FAIL: $1 missing (make win builds it)"; exit 1; }
program=$(realpath "$1")
shift
command -v wine >/dev/null || { echo "wine not found (tools/install_deps.sh wine wine32:i386 installs it)"; exit 1; }
export WINEPREFIX=$top/build/wine WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
cd "$(dirname "$program")"
status=0
wine "$program" "$@" </dev/null || status=$?
wineserver -k 2>/dev/null || true
exit $status
