#!/usr/bin/env bash
# Installs Wine for 32-bit Windows programs from Debian's archive. Installs only what is missing and
# never asks anything; safe to run again. Recommended packages (fonts, GL, sound plug-ins) are left
# out: the simulator runs console programs without a display.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

packages=(wine wine32:i386)

is_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -qx 'install ok installed'; }

missing=()
for p in "${packages[@]}"; do is_installed "$p" || missing+=("$p"); done
if ((${#missing[@]} == 0)); then
    echo "install_wine: already installed ($(wine --version))"
    exit 0
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
apt-get update -q
apt-get install -y -q --no-install-recommends -o Dpkg::Options::=--force-confdef \
    -o Dpkg::Options::=--force-confold "${missing[@]}"
echo "install_wine: installed ${missing[*]} ($(wine --version))"
