#!/usr/bin/env bash
# Installs what the build, the tests and the demo use, when it is missing (Debian 12). Runs apt-get
# update at most once, and only when something has to be installed.
#
#   tools/install_deps.sh [MORE PACKAGES...]
#
# Prints one line per step; what the package manager says goes into build/install.log, which is
# shown only when a step fails (and kept either way).
set -euo pipefail

packages=(cmake make g++ g++-multilib g++-mingw-w64-i686 binutils-mingw-w64-i686 googletest
          lib32asan8 lib32ubsan1 clang clang-format libclang-rt-14-dev python3 python3-pil fonts-dejavu-core
          fonts-dejavu-extra libstb-dev gnuplot-nox ffmpeg zip unzip "$@")

need_i386=0
missing=()
for p in "${packages[@]}"; do
  case "$p" in *:i386) need_i386=1 ;; esac
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$top/build"
log=$top/build/install.log
: >"$log"
shown=${log#"$PWD"/}
started=$SECONDS

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# One step: its line, then the command with its output in the log; on failure the log is shown.
step() {
  local what=$1
  shift
  echo "install: $what"
  printf '\n$ %s\n' "$*" >>"$log"
  local status=0
  "$@" >>"$log" 2>&1 </dev/null || status=$?
  if [ "$status" -ne 0 ]; then
    echo "install: $what failed (exit $status); what the package manager said ($shown):"
    cat "$log"
    exit "$status"
  fi
}

echo "install: ${#missing[@]} missing package(s): ${missing[*]}" | fold -s -w 100 | sed '2,$s/^/  /'
if [ "$need_i386" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  step "adding the i386 architecture" as_root dpkg --add-architecture i386
fi
step "updating the package lists" as_root apt-get update -q
step "installing the packages" as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
  --no-install-recommends "${missing[@]}"
echo "install: done in $((SECONDS - started)) s (the package manager's output: $shown)"
