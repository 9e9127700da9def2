#!/usr/bin/env bash
# A turntable to post: a 36-frame 1080p MP4 (--size=1920x1080, H.264)
# against the same 36 frames as a GIF at the mode's own size, each a whole
# `korvantise --render` process, side by side in one run.  Prints the
# minimum and median wall time and the CPU time (user + system) of each, the
# ratio of the video's to the GIF's (target: at most 3), and each one's peak
# memory.  A benchmark, not a test.
#
# usage: bench/video-vs-gif.sh [BUILD_DIR] [RUNS] [MODEL]   (default: build, 5, models/wave.3d)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-5}"
model="$(realpath "${3:-$root/models/wave.3d}")"
# shellcheck source=bench/common.sh
source "$root/bench/common.sh"
viewer="$build/korvantise"
[ -x "$viewer" ] || { echo "no $viewer: build it first" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian time)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# "wall cpu peak_kb" of one run.
measure() {
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time"
}

gif=(--render="$work/turn.gif" --turntable=36 --aspect=native "$model")
mp4=(--render="$work/turn.mp4" --turntable=36 --size=1920x1080 "$model")
"$viewer" "${gif[@]}" >/dev/null  # the binary and the model in the page cache
: >"$work/gif" && : >"$work/mp4"
for ((i = 0; i < runs; i++)); do
  measure "$viewer" "${gif[@]}" >>"$work/gif"
  measure "$viewer" "${mp4[@]}" >>"$work/mp4"
done
summary() {  # min/median wall, min/median cpu, peak MB
  local file="$1"
  read -r wmin wmed < <(cut -d' ' -f1 "$file" | min_median)
  read -r cmin cmed < <(cut -d' ' -f2 "$file" | min_median)
  peak=$(cut -d' ' -f3 "$file" | sort -n | tail -1)
  echo "$wmin $wmed $cmin $cmed $((peak / 1024))"
}
read -r gwmin gwmed gcmin gcmed gpeak < <(summary "$work/gif")
read -r mwmin mwmed mcmin mcmed mpeak < <(summary "$work/mp4")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-28s | %-20s | %-20s | %s\n' "36 frames of $(basename "$model")" "wall min / median s" "cpu min / median s" "peak"
printf '%-28s | %8s / %-9s | %8s / %-9s | %s MB\n' "GIF, native size" "$gwmin" "$gwmed" "$gcmin" "$gcmed" "$gpeak"
printf '%-28s | %8s / %-9s | %8s / %-9s | %s MB\n' "MP4, 1920x1080" "$mwmin" "$mwmed" "$mcmin" "$mcmed" "$mpeak"
verdict=ok
awk -v a="$mwmed" -v b="$gwmed" 'BEGIN { exit !(a <= 3 * b) }' || verdict="OVER the 3x target"
echo "MP4 / GIF: wall $(ratio "$mwmin" "$gwmin") (min), $(ratio "$mwmed" "$gwmed") (median); cpu $(ratio "$mcmed" "$gcmed") (median): $verdict"
echo "$runs runs each, alternating; $(nproc) cores, load average $(cut -d' ' -f1 /proc/loadavg) at the end"
