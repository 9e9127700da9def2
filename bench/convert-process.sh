#!/usr/bin/env bash
# The whole conversion of a big mesh as a user runs it, against Assimp's own
# raw read of the same file (`assimp info FILE -r`, Debian assimp-utils):
# a sphere of 1,002,528 triangles as binary STL, OBJ, binary PLY and GLB,
# each command run as a whole process, the two side by side in one run, so
# that page faults, the reader's child process and freeing memory count as
# a user sees them.  Prints the minimum and median wall time of each and the
# ratio of the converter's to Assimp's.  STL and PLY go through the
# converter's own readers (convert/readers/), so theirs is the own reader's
# ratio to Assimp's raw read; OBJ and GLB still go through Assimp.  A
# benchmark, not a test.
#
# usage: bench/convert-process.sh [BUILD_DIR] [RUNS]   (default: build, 5)
# KORV_BENCH_DIVISIONS=N sets the sphere's size (8 N^2 triangles, default 354);
# KORV_BENCH_DIR keeps the mesh files between runs (default /tmp/korv-process-bench).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-5}"
dir="${KORV_BENCH_DIR:-/tmp/korv-process-bench}"
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
converter="$build/korvantise-convert"

command -v assimp >/dev/null || { echo "needs assimp (Debian assimp-utils)" >&2; exit 2; }
[ -x "$converter" ] || { echo "no $converter: build it first" >&2; exit 2; }
bench_sphere_files "$root"

# "wall cpu" seconds of one run of the command, its output thrown away; cpu
# is user and system time, its child processes included.
measure() {
  local TIMEFORMAT='%R %U %S' times
  times=$( { time "$@" >/dev/null 2>&1; } 2>&1 ) || { echo "failed: $*" >&2; exit 1; }
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$times"
}

ratio() { awk -v c="$1" -v a="$2" 'BEGIN { printf "%.2f", c / a }'; }

printf '%-12s | %-24s | %-24s | %-12s | %-18s\n' "" "wall s, assimp -r" "wall s, converter" "ratio" "cpu s (ratio)"
printf '%-12s | %-24s | %-24s | %-12s | %-18s\n' "format" "min / median" "min / median" "min (median)" "min: assimp, convert"
for format in stl obj ply glb; do
  file="$stem.$format"
  out="$dir/out-$format.3d"
  runs_a="" runs_c=""
  measure assimp info "$file" -r >/dev/null  # one untimed run each: the file in the page cache
  measure "$converter" --force "$file" "$out" >/dev/null
  for ((i = 0; i < runs; i++)); do
    runs_a+="$(measure assimp info "$file" -r)"$'\n'
    runs_c+="$(measure "$converter" --force "$file" "$out")"$'\n'
  done
  read -r amin amed < <(printf '%s' "$runs_a" | cut -d' ' -f1 | min_median)
  read -r cmin cmed < <(printf '%s' "$runs_c" | cut -d' ' -f1 | min_median)
  read -r acpu _ < <(printf '%s' "$runs_a" | cut -d' ' -f2 | min_median)
  read -r ccpu _ < <(printf '%s' "$runs_c" | cut -d' ' -f2 | min_median)
  case "$format" in stl | ply | obj) reader="own" ;; *) reader="assimp" ;; esac
  printf '%-12s | %9s / %-12s | %9s / %-12s | %5s (%s) | %s, %s (%s)\n' "$format ($reader)" "$amin" "$amed" "$cmin" "$cmed" \
    "$(ratio "$cmin" "$amin")" "$(ratio "$cmed" "$amed")" "$acpu" "$ccpu" "$(ratio "$ccpu" "$acpu")"
done
echo "$runs runs each, alternating; $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg) at the end"
