#!/usr/bin/env bash
# Installs the Debian packages korvantise needs to build, run and test.
# Runs as root or through sudo; installs only what is missing.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ clang libclang-rt-14-dev pkg-config
  libsdl2-dev libx11-dev libpng-dev zlib1g-dev libgif-dev
  libassimp-dev libmeshoptimizer-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  console-setup-linux
  xvfb xauth xdotool python3 python3-xlib time procps
  emscripten chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
