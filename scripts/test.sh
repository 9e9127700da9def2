#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a Release build with
# GCC, the default build with clang, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the Debian package installed and removed again,
# the web page in a headless browser, then the fuzzers for a bounded time.
# Warnings are errors in every build here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh" --all
jobs="$(nproc)"

echo "== build and test: GCC, Release"
# Tests and benchmarks on by name: scripts/run.sh may have configured this
# directory without them.  Debian's hardening flags from the start, as the
# package is made from this build.
source "$root/scripts/hardening.sh"
"$root/scripts/build.sh" build -DKORV_WERROR=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
  -DKORV_TESTS=ON -DKORV_BENCHMARKS=ON "${hardening[@]}"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== the Debian package: made from that build, installed, used, removed"
"$root/tests/package/run.sh" build

echo "== build and test: clang, default build type"
"$root/scripts/build.sh" build-clang -DKORV_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ -DKORV_BENCHMARKS=OFF
ctest --test-dir build-clang --output-on-failure -j "$jobs" -E '^window\.'

echo "== build and test under ASan and UBSan"
"$root/scripts/build.sh" build-asan -DKORV_WERROR=ON -DKORV_SANITIZE=ON -DKORV_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -E '^window\.'

echo "== web page in a browser"
"$root/tests/web/run.sh" "$root/build/korvantise"

if [ -x "$root/scripts/fuzz.sh" ]; then
  echo "== fuzz"
  "$root/scripts/fuzz.sh"
fi
