#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer with any arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build -DKORV_BENCHMARKS=OFF
exec "$root/build/korvantise" "$@"
