#!/usr/bin/env bash
# Builds the web page with Debian's Emscripten into build-web/: index.html,
# korvantise.js and korvantise.wasm (the sample models are inside it, on the
# DOS drive), the web app's manifest, icon and service worker, and the mesh
# converter that the page loads when the first mesh file arrives (with
# assimpjs from npm, pinned in src/host/web/package-lock.json).  The glyph
# converter is built for this machine first, since a build for the browser
# cannot run what it compiles.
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

# The converter's core needs meshoptimizer, which Debian ships built for this
# machine only: its Debian source package (the same version, with Debian's
# patches) is fetched with apt-get, through a list of its own that leaves
# the system's sources alone, and built for the browser once.
meshopt="$root/$out/meshoptimizer"
if [ ! -f "$meshopt/install/lib/cmake/meshoptimizer/meshoptimizerConfig.cmake" ]; then
  version="$(dpkg-query -W -f='${source:Version}' libmeshoptimizer-dev)"
  rm -rf "$meshopt" && mkdir -p "$meshopt/lists/partial" "$meshopt/source"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$meshopt/sources.list"
  apt_private=(-o "Dir::Etc::SourceList=$meshopt/sources.list" -o Dir::Etc::SourceParts=/dev/null
               -o "Dir::State::Lists=$meshopt/lists" -o Debug::NoLocking=1)
  apt-get "${apt_private[@]}" update -qq
  (cd "$meshopt/source" && apt-get "${apt_private[@]}" source -qq "meshoptimizer=$version" 2>/dev/null)
  src="$(find "$meshopt/source" -mindepth 1 -maxdepth 1 -type d -name 'meshoptimizer-*' | head -n 1)"
  [ -n "$src" ] || { echo "could not fetch the source of meshoptimizer $version" >&2; exit 1; }
  emcmake cmake -S "$src" -B "$meshopt/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$meshopt/install" >/dev/null
  cmake --build "$meshopt/build" --target install >/dev/null
fi

# The page's recordings are GIFs, written by giflib as the desktop's are:
# Debian ships it built for this machine only, so its source package (the
# installed version, with Debian's patches) is fetched the same way and its
# library's files compiled for the browser once.
giflib="$root/$out/giflib"
if [ ! -f "$giflib/install/lib/libgif.a" ]; then
  version="$(dpkg-query -W -f='${source:Version}' libgif-dev)"
  rm -rf "$giflib" && mkdir -p "$giflib/lists/partial" "$giflib/source" "$giflib/build" "$giflib/install/lib" \
    "$giflib/install/include"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$giflib/sources.list"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main" \
    >>"$giflib/sources.list"
  apt_private=(-o "Dir::Etc::SourceList=$giflib/sources.list" -o Dir::Etc::SourceParts=/dev/null
               -o "Dir::State::Lists=$giflib/lists" -o Debug::NoLocking=1)
  apt-get "${apt_private[@]}" update -qq
  (cd "$giflib/source" && apt-get "${apt_private[@]}" source -qq "giflib=$version" 2>/dev/null)
  src="$(find "$giflib/source" -mindepth 1 -maxdepth 1 -type d -name 'giflib-*' | head -n 1)"
  [ -n "$src" ] || { echo "could not fetch the source of giflib $version" >&2; exit 1; }
  # The library's files as its Makefile lists them, but for the colour
  # quantizer, which nothing here uses.
  for file in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray; do
    emcc -O2 -c "$src/$file.c" -o "$giflib/build/$file.o"
  done
  emar rcs "$giflib/install/lib/libgif.a" "$giflib"/build/*.o
  cp "$src/gif_lib.h" "$giflib/install/include/"
fi

emcmake cmake -S . -B "$out/wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF -DKORV_BENCHMARKS=OFF \
  -DKORV_WINDOW=OFF -DKORV_FONTGEN="$root/$out/native/fontgen" -DKORV_WEB_OUT="$root/$out" \
  -Dmeshoptimizer_DIR="$meshopt/install/lib/cmake/meshoptimizer" -DKORV_WEB_GIFLIB="$giflib/install" >/dev/null
cmake --build "$out/wasm"
# The mesh reader the page loads with its converter: assimpjs, at the version
# pinned in src/host/web/package-lock.json.
mkdir -p "$out/npm"
cp src/host/web/package.json src/host/web/package-lock.json "$out/npm/"
(cd "$out/npm" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
cp "$out/npm/node_modules/assimpjs/dist/assimpjs.js" "$out/npm/node_modules/assimpjs/dist/assimpjs.wasm" "$out/"
cp src/host/web/mesh_reader.js src/host/web/mesh_worker.js "$out/"

ls -l "$out/index.html" "$out/korvantise.js" "$out/korvantise.wasm" "$out/sw.js" "$out/manifest.webmanifest" "$out/icon.svg" \
  "$out/mesh_reader.js" "$out/mesh_worker.js" "$out/korvantise-convert.js" "$out/korvantise-convert.wasm" "$out/assimpjs.js" "$out/assimpjs.wasm" | awk '{ printf "%10d  %s\n", $5, $9 }'

if [ "$serve" -eq 1 ]; then
  port="${PORT:-8080}"
  echo "serving http://127.0.0.1:$port/ (Ctrl+C ends it)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$out"
fi
