#!/usr/bin/env bash
# Configures and builds korvantise into DIR (default: build).  Extra
# arguments go to CMake's configure step, except --target=NAME, which builds
# only that target (repeatable; default: everything).  Uses ccache when it is
# installed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
dir="${1:-build}"
shift || true
configure=()
targets=()
for arg in "$@"; do
  case "$arg" in
    --target=*) targets+=(--target "${arg#--target=}") ;;
    *) configure+=("$arg") ;;
  esac
done
if command -v ccache >/dev/null && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$root"
fi
cmake -S . -B "$dir" -G Ninja "${configure[@]}" >/dev/null
cmake --build "$dir" "${targets[@]}"
