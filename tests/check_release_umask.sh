#!/usr/bin/env bash
# The players' archive is the same bytes whatever the umask of the build: tools/make_release.sh run
# on the built files in a folder of its own under umask 022 and under umask 077 must give two
# archives identical to each other and to the one the build left.
#
#   tests/check_release_umask.sh MAKE_RELEASE OBJCOPY PLUGIN CFG_TOOL README VERSION BUILT_ZIP
set -uo pipefail
make_release=$1
objcopy=$2
plugin=$3
cfg_tool=$4
readme=$5
version=$6
built=$7

for f in "$plugin" "$cfg_tool" "$built"; do
    [[ -f $f ]] || { echo "FAIL: $f missing (make win builds it)"; exit 1; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
status=0
for mask in 022 077; do
    (umask $mask && "$make_release" "$objcopy" "$plugin" "$cfg_tool" "$readme" "$version" "$dir/$mask" >/dev/null) ||
        { echo "FAIL: make_release.sh failed under umask $mask"; exit 1; }
    zip=$dir/$mask/Vantorel-$version.zip
    if cmp -s "$zip" "$built"; then
        echo "umask $mask: the same archive as the build's"
    else
        echo "FAIL: under umask $mask the archive differs from the build's:"
        diff <(zipinfo "$built" 2>&1) <(zipinfo "$zip" 2>&1) | head -n 10
        status=1
    fi
done
exit $status
