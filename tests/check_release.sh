#!/usr/bin/env bash
# The players' archive as make release leaves it:
#
#   tests/check_release.sh ZIP DEBUG_FILE BUILT_DLL SHARED_OBJECT
#
# exactly Vantorel.asi, vantorel-cfg.exe and README.txt; the DLL is the built one's code without any
# debug section, names the debug file kept beside the archive, and passes the loader's-view check of
# tests/check_artifacts.sh; the tool needs no runtime DLLs; the read-me has Windows line ends.
set -uo pipefail
zip=$1
debug=$2
built=$3
so=$4
here=$(dirname "$(realpath "$0")")
status=0
fail() { echo "FAIL: $*"; status=1; }

[[ -f $zip ]] || { echo "FAIL: $zip missing (make release, or make win, builds it)"; exit 1; }
list=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[[ $list == "README.txt Vantorel.asi vantorel-cfg.exe " ]] || fail "the archive holds: $list"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
unzip -q "$zip" -d "$dir" || fail "the archive does not unpack"
dll=$dir/Vantorel.asi

sections=$(i686-w64-mingw32-objdump -h "$dll" | awk '$1 ~ /^[0-9]+$/ { print $2 }' | tr '\n' ' ')
[[ $sections == *.debug* ]] && fail "the released DLL keeps debug sections: $sections"
# One section's bytes (objcopy writes them to a file of their own).
section_bytes() { i686-w64-mingw32-objcopy --dump-section "$2=$3" "$1" "$dir/scratch" && [[ -s $3 ]]; }
section_bytes "$dll" .gnu_debuglink "$dir/link" || fail "the released DLL has no debug link"
link=$([[ -f $dir/link ]] && tr -d '\0' <"$dir/link" | head -c 64 | tr -dc '[:print:]')
[[ $link == "$(basename "$debug")"* ]] || fail "the released DLL's debug link names '$link'"
i686-w64-mingw32-objdump -h "$debug" | grep -q ' \.debug_info ' || fail "$debug holds no debug information"
for section in .text .rdata .data; do
    section_bytes "$built" "$section" "$dir/built$section" && section_bytes "$dll" "$section" "$dir/released$section" &&
        cmp -s "$dir/built$section" "$dir/released$section" ||
        fail "the released DLL's $section differs from the built one's"
done
"$here/check_artifacts.sh" "$dll" "$so" || status=1

tool_dlls=$(i686-w64-mingw32-objdump -p "$dir/vantorel-cfg.exe" | awk '/DLL Name:/ { print $3 }' | sort | tr '\n' ' ')
[[ $tool_dlls == "KERNEL32.dll msvcrt.dll " ]] || fail "vantorel-cfg.exe imports from: $tool_dlls"

lines=$(wc -l <"$dir/README.txt")
crlf=$(grep -c $'\r$' "$dir/README.txt")
((lines > 0 && lines == crlf)) || fail "README.txt: $crlf of $lines lines end in CR LF"

echo "archive: $list"
[ $status -eq 0 ] && echo "release: ok"
exit $status
