#!/usr/bin/env bash
# Packs the release archive for players.
#
#   tools/make_release.sh OBJCOPY PLUGIN CFG_TOOL README VERSION OUT_DIR
#
# OUT_DIR/Vantorel-VERSION.zip holds Vantorel.asi without its debug information, vantorel-cfg.exe
# and README.txt (the players' read-me with Windows line ends). The debug information is kept beside
# the archive as OUT_DIR/Vantorel-VERSION.asi.debug, which the released DLL names in its debug link,
# so a crash address in a player's report can be read against it. objcopy stamps the PE files it
# writes with SOURCE_DATE_EPOCH (0, as the linker leaves the built DLL), every file in the archive
# has the same fixed time and fixed modes (the programs 0755, the read-me 0644, whatever the umask
# of the build) and the archive no extra fields, so the same inputs give the same bytes.
set -euo pipefail
objcopy=$1
plugin=$(realpath "$2")
cfg_tool=$3
readme=$4
version=$5
out=$6

name=Vantorel-$version
debug=$out/$name.asi.debug
export SOURCE_DATE_EPOCH=0
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"

"$objcopy" --only-keep-debug "$plugin" "$stage/$name.asi.debug"
# The debug link is made from the debug file's name and checksum, in the folder it is found in.
(cd "$stage" && "$objcopy" --strip-debug --add-gnu-debuglink="$name.asi.debug" "$plugin" Vantorel.asi)
"$objcopy" --strip-all "$cfg_tool" "$stage/vantorel-cfg.exe"
sed 's/\r*$/\r/' "$readme" >"$stage/README.txt"

files=(Vantorel.asi vantorel-cfg.exe README.txt)
chmod 0755 "$stage/Vantorel.asi" "$stage/vantorel-cfg.exe"
chmod 0644 "$stage/README.txt" "$stage/$name.asi.debug"
(cd "$stage" && TZ=UTC touch -d '2000-01-01 00:00:00' "${files[@]}" &&
    TZ=UTC zip -q -X -D "$name.zip" "${files[@]}")
mv "$stage/$name.asi.debug" "$debug"
mv "$stage/$name.zip" "$out/$name.zip"
echo "release: $out/$name.zip (debug information in $debug)"
