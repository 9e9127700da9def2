#!/usr/bin/env bash
# Installs only what the viewer needs, builds only korvantise and
# korvantise-convert, and starts the viewer with any arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --viewer
"$root/scripts/build.sh" build -DKORV_TESTS=OFF -DKORV_BENCHMARKS=OFF --target=korvantise --target=korvantise-convert
exec "$root/build/korvantise" "$@"
