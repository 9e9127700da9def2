#!/usr/bin/env bash
# The whole conversion of a big mesh as a user runs it, against Assimp's own
# raw read of the same file (`assimp info FILE -r`, Debian assimp-utils):
# a sphere of 1,002,528 triangles as binary STL, OBJ, binary PLY and GLB,
# each command run as a whole process, the two side by side in one run, so
# that page faults, the reader's child process and freeing memory count as
# a user sees them.  Prints the minimum and median wall time of each and the
# ratio of the converter's to Assimp's.  A benchmark, not a test.
#
# usage: bench/convert-process.sh [BUILD_DIR] [RUNS]   (default: build, 5)
# KORV_BENCH_DIVISIONS=N sets the sphere's size (8 N^2 triangles, default 354);
# KORV_BENCH_DIR keeps the mesh files between runs (default /tmp/korv-process-bench).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-5}"
divisions="${KORV_BENCH_DIVISIONS:-354}"
dir="${KORV_BENCH_DIR:-/tmp/korv-process-bench}"
converter="$build/korvantise-convert"

command -v assimp >/dev/null || { echo "needs assimp (Debian assimp-utils)" >&2; exit 2; }
[ -x "$converter" ] || { echo "no $converter: build it first" >&2; exit 2; }
mkdir -p "$dir"
stem="$dir/sphere-$divisions"
for format in stl obj ply glb; do
  [ -s "$stem.$format" ] || { echo "writing $stem.$format" >&2; python3 "$root/bench/sphere_mesh.py" "$divisions" "$stem" "$format"; }
done

# Wall seconds of one run of the command, its output thrown away.
seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f\n", ns / 1e9 }'
}

# "min median" of the numbers on standard input.
min_median() { sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f %.3f\n", v[1], m }'; }

printf '%-6s %21s %21s %13s\n' format "assimp -r min/median" "convert min/median" "ratio (med)"
for format in stl obj ply glb; do
  file="$stem.$format"
  out="$dir/out-$format.3d"
  assimp_times="" convert_times=""
  seconds assimp info "$file" -r >/dev/null  # one untimed run each: the file in the page cache
  seconds "$converter" --force "$file" "$out" >/dev/null
  for ((i = 0; i < runs; i++)); do
    assimp_times+="$(seconds assimp info "$file" -r)"$'\n'
    convert_times+="$(seconds "$converter" --force "$file" "$out")"$'\n'
  done
  read -r amin amed < <(printf '%s' "$assimp_times" | min_median)
  read -r cmin cmed < <(printf '%s' "$convert_times" | min_median)
  printf '%-6s %10s / %-8s %10s / %-8s %6.2f (%.2f)\n' "$format" "$amin" "$amed" "$cmin" "$cmed" \
    "$(awk -v c="$cmin" -v a="$amin" 'BEGIN { print c / a }')" "$(awk -v c="$cmed" -v a="$amed" 'BEGIN { print c / a }')"
done
echo "ratio: the converter's minimum over assimp's (medians in brackets); $runs runs each, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
