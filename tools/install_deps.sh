#!/usr/bin/env bash
# Installs what the build, the tests and the demo use, when it is missing (Debian 12). Runs apt-get
# update at most once, and only when something has to be installed.
set -euo pipefail

packages=(cmake make g++ g++-multilib g++-mingw-w64-i686 binutils-mingw-w64-i686 googletest
          lib32asan8 lib32ubsan1 clang clang-format libclang-rt-14-dev python3 python3-pil libstb-dev gnuplot-nox ffmpeg zip unzip "$@")

need_i386=0
missing=()
for p in "${packages[@]}"; do
  case "$p" in *:i386) need_i386=1 ;; esac
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
if [ "$need_i386" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi
echo "installing: ${missing[*]}"
as_root apt-get update -q
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
