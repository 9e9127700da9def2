#!/usr/bin/env bash
# Installs the Debian packages korvantise needs.  Runs as root or through
# sudo; installs only what is missing.
#   install-deps.sh --viewer   what building and running the viewer needs
#   install-deps.sh [--all]    that, and what the tests, benchmarks, the web
#                              page, the fuzzers and the Debian package need
set -euo pipefail

viewer=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libx11-dev libpng-dev zlib1g-dev libgif-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  libassimp-dev libmeshoptimizer-dev libstb-dev nlohmann-json3-dev libseccomp-dev libfast-float-dev
  console-setup-linux
)
rest=(
  ccache clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev assimp-utils ffmpeg
  xvfb xauth xdotool python3 python3-xlib time procps
  emscripten chromium
  help2man dpkg-dev file lintian desktop-file-utils appstream man-db
  xdg-utils shared-mime-info libglib2.0-bin
)

case "${1:---all}" in
  --viewer) packages=("${viewer[@]}") ;;
  --all) packages=("${viewer[@]}" "${rest[@]}") ;;
  *) echo "usage: install-deps.sh [--viewer|--all]" >&2; exit 2 ;;
esac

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
