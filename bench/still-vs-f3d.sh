#!/usr/bin/env bash
# A still of a million-triangle mesh as a user makes one: `korvantise
# --render` (which converts the mesh in its reading child, then draws it on
# the emulated EGA) against f3d's offscreen still of the same file (Debian
# f3d, drawn on an X server of its own, Xvfb, started once before the runs so
# that its start is not counted).  The sphere of bench/convert-process.sh, as
# binary STL, OBJ, binary PLY and GLB; each command a whole process, the two
# side by side in one run.  Prints the minimum and median wall time of each
# and the ratio of korvantise's to f3d's.  A benchmark, not a test.
#
# usage: bench/still-vs-f3d.sh [BUILD_DIR] [RUNS]   (default: build, 5)
# KORV_BENCH_DIVISIONS and KORV_BENCH_DIR as for bench/convert-process.sh.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-5}"
dir="${KORV_BENCH_DIR:-/tmp/korv-process-bench}"
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
viewer="$build/korvantise"

command -v f3d >/dev/null || { echo "needs f3d (Debian f3d)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "needs Xvfb (Debian xvfb)" >&2; exit 2; }
[ -x "$viewer" ] || { echo "no $viewer: build it first" >&2; exit 2; }
bench_sphere_files "$root"

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1

wall() {
  local TIMEFORMAT='%R' seconds
  seconds=$( { time "$@" >/dev/null 2>&1; } 2>&1 ) || { echo "failed: $*" >&2; exit 1; }
  echo "$seconds"
}

printf '%-6s | %-22s | %-22s | %s\n' format "f3d still, min / median" "korvantise, min / median" "ratio (min, median)"
for format in stl obj ply glb; do
  file="$stem.$format"
  f3d_out="$dir/f3d-$format.png"
  korv_out="$dir/korvantise-$format.png"
  DISPLAY="$display" f3d --output="$f3d_out" --resolution=640,480 "$file" >/dev/null 2>&1 || true  # the file in the page cache
  runs_f="" runs_k=""
  for ((i = 0; i < runs; i++)); do
    runs_f+="$(DISPLAY="$display" wall f3d --output="$f3d_out" --resolution=640,480 "$file")"$'\n'
    runs_k+="$(wall "$viewer" --render="$korv_out" "$file")"$'\n'
  done
  read -r fmin fmed < <(printf '%s' "$runs_f" | min_median)
  read -r kmin kmed < <(printf '%s' "$runs_k" | min_median)
  printf '%-6s | %8s / %-11s | %8s / %-12s | %s, %s\n' "$format" "$fmin" "$fmed" "$kmin" "$kmed" \
    "$(awk -v a="$kmin" -v b="$fmin" 'BEGIN { printf "%.2f", a / b }')" "$(awk -v a="$kmed" -v b="$fmed" 'BEGIN { printf "%.2f", a / b }')"
done
echo "$runs runs each, alternating; $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg) at the end"
