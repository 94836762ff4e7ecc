#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package the console needs to build, run, test and take screenshots,
# and the npm packages its tests run (tests/adif_reader). Does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite libsqlite3-dev libgl-dev
  libgtest-dev
  mdbtools-dev mdbtools python3
  fonts-dseg fonts-dejavu-core fonts-liberation
  xvfb xauth xdotool imagemagick
  libhamlib-utils ser2net
  clang libclang-rt-dev llvm valgrind
  file lintian desktop-file-utils appstream man-db
  nodejs
)

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

install_debian_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # A Node.js that brings its own npm needs no Debian npm, which would conflict with it.
  command -v npm >/dev/null || missing+=(npm)
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "setup: installing ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The log export's tests read it back with an ADIF reader from outside the project, at the
# version its package-lock.json names.
install_npm_packages() {
  local dir="$root/tests/adif_reader"
  [ -f "$dir/node_modules/adif-parser-ts/package.json" ] && return 0
  echo "setup: installing the npm packages of tests/adif_reader" >&2
  (cd "$dir" && npm ci --no-audit --no-fund --silent)
}

install_debian_packages
install_npm_packages
