#!/usr/bin/env bash
# Builds the web page with Debian's Emscripten into build-web/: index.html,
# korvantise.js and korvantise.wasm (the sample models are inside it, on the
# DOS drive).  The glyph converter is built for this machine first, since a
# build for the browser cannot run what it compiles.
#   scripts/web.sh            build
#   scripts/web.sh --serve    build, then serve the page on 127.0.0.1 (PORT, default 8080)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
out="build-web"
serve=0
case "${1:-}" in
  "") ;;
  --serve) serve=1 ;;
  *) echo "usage: scripts/web.sh [--serve]" >&2; exit 2 ;;
esac
# Emscripten's own JavaScript tools find their modules here on Debian.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
if command -v ccache >/dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$root"
fi

cmake -S . -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF -DKORV_BENCHMARKS=OFF \
  -DKORV_WINDOW=OFF >/dev/null
cmake --build "$out/native" --target fontgen >/dev/null

emcmake cmake -S . -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF -DKORV_BENCHMARKS=OFF \
  -DKORV_WINDOW=OFF -DKORV_FONTGEN="$root/$out/native/fontgen" -DKORV_WEB_OUT="$root/$out" >/dev/null
cmake --build "$out/wasm"
ls -l "$out/index.html" "$out/korvantise.js" "$out/korvantise.wasm" "$out/sw.js" "$out/manifest.webmanifest" "$out/icon.svg" | awk '{ printf "%10d  %s\n", $5, $9 }'

if [ "$serve" -eq 1 ]; then
  port="${PORT:-8080}"
  echo "serving http://127.0.0.1:$port/ (Ctrl+C ends it)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out"
fi
