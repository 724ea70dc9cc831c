#!/usr/bin/env bash
# The players' archive as make release leaves it:
#
#   tests/check_release.sh ZIP DEBUG_FILE BUILT_DLL SHARED_OBJECT SOURCE_DIR BUILD_DIR ANIMATION_NAMES
#
# exactly Vantorel.asi, vantorel-cfg.exe and README.txt; the DLL is the built one's code without any
# debug section, names the debug file kept beside the archive, and passes the loader's-view check of
# tests/check_artifacts.sh; the debug file turns an address into a source line; the tool needs no
# runtime DLLs; no file of the release (the debug file included) holds the absolute path of the
# source or the build folder, which differ from one checkout to the next; the read-me has Windows
# line ends and tells the player what the issue reports showed players need: that the animation
# file is not in the archive, the block and the 32 animation names it must hold (ANIMATION_NAMES,
# the plug-in's source that lists them) and what happens without it; that the settings file is
# binary; what to send with a problem report, and where the log is; where the game shows a vehicle's
# model.
set -uo pipefail
zip=$1
debug=$2
built=$3
so=$4
[[ -f $built ]] || { echo "FAIL: $built missing (make win builds it)"; exit 1; }
source_dir=$(realpath "$5")
build_dir=$(realpath "$6")
animation_names=$7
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
# The debug file names the source of an address by its place in the tree (the entry point's).
entry=$(i686-w64-mingw32-nm "$debug" | awk '$3 == "_DllMain@12" { print $1 }')
line=$([[ -n $entry ]] && i686-w64-mingw32-addr2line -e "$debug" "0x$entry")
[[ $line =~ /plugin/entry_windows\.cpp:[0-9]+$ ]] || fail "the debug file gives '$line' for the entry point"

# The same release from any folder: no file of it holds where this checkout is.
for f in "$dir/Vantorel.asi" "$dir/vantorel-cfg.exe" "$dir/README.txt" "$debug"; do
    # Compressed debug sections would hide a path from grep.
    i686-w64-mingw32-objcopy --decompress-debug-sections "$f" "$dir/plain" 2>/dev/null || cp "$f" "$dir/plain"
    for folder in "$source_dir" "$build_dir"; do
        count=$(grep -a -o -F "$folder" "$dir/plain" | wc -l)
        ((count == 0)) || fail "$(basename "$f") holds $folder $count times"
    done
done

tool_dlls=$(i686-w64-mingw32-objdump -p "$dir/vantorel-cfg.exe" | awk '/DLL Name:/ { print $3 }' | sort | tr '\n' ' ')
[[ $tool_dlls == "KERNEL32.dll msvcrt.dll " ]] || fail "vantorel-cfg.exe imports from: $tool_dlls"

lines=$(wc -l <"$dir/README.txt")
crlf=$(grep -c $'\r$' "$dir/README.txt")
((lines > 0 && lines == crlf)) || fail "README.txt: $crlf of $lines lines end in CR LF"

# What the read-me must tell a player, in its own words (a line break may fall anywhere between them).
readme=$(tr -d '\r' <"$dir/README.txt" | tr -s ' \n' '  ')
says() { grep -qiF -- "$1" <<<"$readme" || fail "README.txt does not say: $1"; }
says "FPS.IFP is not part of this release"
says 'a block named "fps"'
says "the game's own animations play"
# Every name the plug-in looks for, as a word of its own.
names=$(sed -n '/CustomAnimNames\[kCustomAnimCount\] = {/,/};/p' "$animation_names" | grep -o '"[a-z0-9_]*"' | tr -d '"')
(($(wc -w <<<"$names") == 32)) || fail "found $(wc -w <<<"$names") animation names in $animation_names"
for name in $names; do
    grep -qw -- "$name" "$dir/README.txt" || fail "README.txt does not list the animation $name"
done
says "Vantorel.cfg is a binary file"
says "not in a text editor"
says "send Vantorel.log from the game's folder"
# Where a player finds a vehicle's model, for vantorel-cfg set vehicle-offset.
says 'the window shows as "Current Vehicle"'

echo "archive: $list"
[ $status -eq 0 ] && echo "release: ok"
exit $status
