#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer into build-fuzz, and runs each one from its
# seed corpus (fuzz/corpus/<name>) with its dictionary (fuzz/<name>.dict).
#
#   scripts/fuzz.sh [NAME]...
#
# FUZZ_SECONDS is the time of the whole run (default 300), shared equally
# among the targets named (default: every target).  A target may ask for
# libFuzzer options in a line "// fuzz-options: ..." of its source; the
# input length is 4096 bytes unless it does.  What a target finds stays in
# build-fuzz/corpus/<name> for the next run.  Exits non-zero when a target
# finds a crash; the input is left in build-fuzz/artifacts.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
dir="$root/build-fuzz"
total="${FUZZ_SECONDS:-300}"

names=()
if [ "$#" -gt 0 ]; then
  names=("$@")
else
  for source in fuzz/*_fuzz.cpp; do names+=("$(basename "$source" _fuzz.cpp)"); done
fi
for name in "${names[@]}"; do
  [ -f "fuzz/${name}_fuzz.cpp" ] || { echo "fuzz.sh: no target fuzz/${name}_fuzz.cpp" >&2; exit 2; }
done
seconds=$(( total / ${#names[@]} ))
[ "$seconds" -ge 1 ] || seconds=1

cmake -S . -B "$dir" -G Ninja -DKORV_FUZZ=ON -DKORV_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORV_TESTS=OFF -DKORV_BENCHMARKS=OFF -DKORV_WINDOW=OFF >/dev/null
cmake --build "$dir" --target "${names[@]/%/_fuzz}"

mkdir -p "$dir/artifacts"
status=0
for name in "${names[@]}"; do
  target="${name}_fuzz"
  work="$dir/corpus/$name"
  mkdir -p "$work"
  options=(-max_len=4096)
  read -r -a asked <<<"$(sed -n 's|^// fuzz-options: *||p' "fuzz/$target.cpp")"
  [ "${#asked[@]}" -gt 0 ] && options=("${asked[@]}")
  [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")
  echo "== $target for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      "$dir/$target" "$work" "fuzz/corpus/$name" "${options[@]}" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$dir/artifacts/" -print_final_stats=1 2>"$dir/$target.log"; then
    tail -n 60 "$dir/$target.log"
    status=1
  else
    grep -E "^(stat::number_of_executed_units|stat::average_exec_per_sec|Done)" "$dir/$target.log" ||
      tail -n 5 "$dir/$target.log"
  fi
done
exit "$status"
