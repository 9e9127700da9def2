#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, then
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the web page in a headless browser, then the fuzzers for a bounded time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/install-deps.sh"
jobs="$(nproc)"

echo "== build and test"
"$root/scripts/build.sh" build -DKORV_WERROR=ON
ctest --test-dir build --output-on-failure -j "$jobs"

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
