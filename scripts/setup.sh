#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building, running and testing Orvel.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  wine wine64 xvfb xauth x11-utils fonts-liberation
  googletest libbenchmark-dev zlib1g-dev libz-mingw-w64-dev
  xdotool imagemagick x11-apps srecord
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
updated=""
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "setup: installing ${missing[*]}"
  if [ -z "$updated" ]; then $sudo apt-get update -qq; updated=1; fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing "${packages[@]}"

# The sanitizer and libFuzzer runtimes must match the clang that compiles: they ship as
# libclang-rt-N-dev for clang N (in libclang-common-N-dev before clang 14).
major="$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -1)"
if [ -z "$major" ]; then
  echo "setup: cannot read the version of the installed clang from 'clang --version'" >&2
  exit 1
fi
if [ "$major" -ge 14 ]; then install_missing "libclang-rt-$major-dev"; else install_missing "libclang-common-$major-dev"; fi

# The test oracle for structure descriptions: the reference Kaitai Struct compiler, its
# JavaScript runtime and a YAML reader, on Node.js, at the versions pinned in
# tests/structure/package-lock.json. They go into tests/structure/node_modules (git-ignored),
# never globally.
command -v node >/dev/null && command -v npm >/dev/null || install_missing nodejs npm
oracle="$(cd "$(dirname "$0")/../tests/structure" && pwd)"
if [ ! -d "$oracle/node_modules/kaitai-struct-compiler" ] || [ ! -d "$oracle/node_modules/js-yaml" ]; then
  echo "setup: installing the structure oracle's npm packages"
  # Without them only the structure_oracle test cannot run (and says so), so the rest of the
  # setup goes on.
  (cd "$oracle" && npm ci --no-audit --no-fund --silent) ||
    echo "setup: npm ci failed in $oracle: the structure oracle cannot run" >&2
fi
