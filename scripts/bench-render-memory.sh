#!/usr/bin/env bash
# Measures the peak memory of the longest render: a 3,600-frame turntable of
# every adapter on one sheet (--mode=all), of the largest sample model, to an
# animated GIF and to numbered PNGs.  Target: under 200 MB each.  The frames
# of the four adapters are kept deflated until the sheets are made, so the
# peak grows only with what they compress to.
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
exit $status
