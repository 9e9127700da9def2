#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz, and runs each one for a bounded
# time from its seed corpus (fuzz/corpus/<target>).  FUZZ_SECONDS sets the
# time per target (default 120).  Exits non-zero when a target finds a crash;
# the input is left in build-fuzz/artifacts.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
dir="build-fuzz"
seconds="${FUZZ_SECONDS:-120}"

cmake -S . -B "$dir" -G Ninja -DKORV_FUZZ=ON -DKORV_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORV_TESTS=OFF -DKORV_BENCHMARKS=OFF -DKORV_WINDOW=OFF >/dev/null

mkdir -p "$dir/artifacts"
status=0
for source in fuzz/*.cpp; do
  target="$(basename "$source" .cpp)"
  cmake --build "$dir" --target "$target"
  seeds="fuzz/corpus/${target%_fuzz}"
  work="$(mktemp -d)"
  dict=()
  [ -f "fuzz/${target%_fuzz}.dict" ] && dict=(-dict="fuzz/${target%_fuzz}.dict")
  echo "== $target for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$dir/$target" "$work" "$seeds" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=4096 -artifact_prefix="$dir/artifacts/" -print_final_stats=1 2>"$dir/$target.log"; then
    tail -n 60 "$dir/$target.log"
    status=1
  else
    grep -E "^(stat::|Done|#[0-9]+ +DONE)" "$dir/$target.log" || tail -n 5 "$dir/$target.log"
  fi
  rm -rf "$work"
done
exit "$status"
