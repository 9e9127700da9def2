#!/usr/bin/env bash
# Measures the peak memory of the longest render: a 3,600-frame turntable of
# every adapter on one sheet (--mode=all), of the largest sample model, to an
# animated GIF and to numbered PNGs.  Target: under 200 MB each.  The frames
# of the four adapters are kept deflated until the sheets are made, so the
# peak grows only with what they compress to.  Then a script's run as a
# video, whole and cut to the model: FRAMES frames at 20 a second against
# 10 frames of the same run's start; target: the long video's peak within
# 32 MB of the short one's (its frames are encoded as they come, and the
# cut's box found by a first run, so nothing grows with the frames).
#   scripts/bench-render-memory.sh [BINARY] [FRAMES]   (default: build/korvantise, 3600)
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$root/build/korvantise}"
frames="${2:-3600}"
limit_kb=$((200 * 1024))
if [ ! -x "$binary" ]; then
  "$root/scripts/build.sh" build -DKORV_BENCHMARKS=OFF >/dev/null || exit 1
fi
binary="$(realpath "$binary")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for out in turn.gif 'frame-%04d.png'; do
  peak_kb=$(cd "$root/models" && /usr/bin/time -f %M "$binary" --render="$work/$out" --mode=all \
    --turntable="$frames" wave.3d 2>&1 >/dev/null | tail -1)
  verdict=ok
  [ "$peak_kb" -lt "$limit_kb" ] || { verdict="OVER the $((limit_kb / 1024)) MB target"; status=1; }
  echo "--mode=all --turntable=$frames to $out: peak $((peak_kb / 1024)) MB ($verdict)"
  rm -f "$work"/*
done
# A person turning the model a little every 3 seconds, long enough for
# FRAMES frames at 20 a second; and 10 frames of it.
script_for() {  # FRAMES
  local waits=$(( ($1 + 59) / 60 ))
  echo "click 22 21"
  for _ in $(seq "$waits"); do printf 'motion 7 1\nwait 3000\n'; done
}
script_for "$frames" >"$work/long.txt"
printf 'click 22 21\nwait 500\n' >"$work/short.txt"
for crop in "" --crop=model; do
  peaks=()
  for script in short long; do
    peaks+=("$(cd "$root/models" && /usr/bin/time -f %M "$binary" --render="$work/$script.mp4" $crop \
      --script="$work/$script.txt" wave.3d 2>&1 >/dev/null | tail -1)")
  done
  verdict=ok
  [ "${peaks[1]}" -lt $((peaks[0] + 32 * 1024)) ] || { verdict="OVER the target: it grows with the frames"; status=1; }
  echo "a script's video${crop:+ $crop}: peak $((peaks[1] / 1024)) MB for $(grep -c '^wait' "$work/long.txt")" \
       "pictures held for 3 s each, $((peaks[0] / 1024)) MB for 10 frames ($verdict)"
  rm -f "$work"/*.mp4
done
exit $status
