#!/usr/bin/env bash
# Measures the window host under Xvfb: the program's CPU use over 10 seconds
# on the idle options screen and on an idle model (target: under 2 % of one
# core each), and the time from a mouse motion to the next picture on the
# screen (target: within one display refresh, 16.7 ms at 60 Hz) for the
# largest sample model on EGA and on Hercules, in a 960 x 720 window and in a
# 2560 x 1440 fullscreen.  The same again while Shift+F12 records (target:
# idle under 1 % of a core, and at most 1 ms more from motion to picture at
# 2560 x 1440).  Where the program writes its frame times (the
# KORV_FRAME_TIMES variable names the file), the time of each step is given
# too: the program's own work from the motion to its next poll, scan-out of
# the emulated card, conversion and scaling, and the upload to the display.
#   scripts/bench-window.sh [BINARY]     (default: build/korvantise, built if missing)
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$root/build/korvantise}"
if [ ! -x "$binary" ]; then
  "$root/scripts/build.sh" build -DKORV_BENCHMARKS=OFF >/dev/null || exit 1
fi
binary="$(realpath "$binary")"
test_seconds=400
source "$root/tests/host/window/xvfb_session.bash"

# Run time of every thread of the process, in nanoseconds.
cpu_ns() {
  local total=0 ns rest task
  for task in /proc/"$1"/task/*/schedstat; do
    read -r ns rest <"$task" && total=$((total + ns))
  done
  echo "$total"
}

cpu_percent_over_10s() {
  local before after
  before="$(cpu_ns "$pid")"
  sleep 10
  after="$(cpu_ns "$pid")"
  awk -v ns=$((after - before)) 'BEGIN { printf "%.2f", ns / 1e10 * 100 }'
}

# Median and fastest of each step's microseconds in a frame-times file (lines
# of "name=us" pairs), as one line.  On a busy machine the fastest tells the
# work itself, the median adds the waits for a core.
frame_steps() {
  [ -s "$1" ] || return 0
  awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); n[kv[1]]++; v[kv[1], n[kv[1]]] = kv[2]; if (!(kv[1] in seen)) { seen[kv[1]] = 1; order[++k] = kv[1] } } }
       END { for (j = 1; j <= k; j++) { name = order[j]; m = n[name]; for (a = 1; a <= m; a++) s[a] = v[name, a];
               for (a = 1; a <= m; a++) for (b = a + 1; b <= m; b++) if (s[b] < s[a]) { t = s[a]; s[a] = s[b]; s[b] = t }
               printf "%s %.1f (%.1f)  ", name, s[int((m + 1) / 2)] / 1000, s[1] / 1000 } print "ms: median (fastest)" }' "$1"
}

# Motion to picture for the model now shown: 40 moves of 10 pixels.
motion_latency() {
  "$python" - "$window" <<'PY'
import statistics, sys, time
from Xlib import X, display
from Xlib.ext import xtest

d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1]))
g = window.get_geometry()
# Strips across the middle of the picture, where the model's edges cross.
strips = [int(g.height * f) for f in (0.3, 0.4, 0.5, 0.6, 0.7)]

def look():
    return [window.get_image(0, y, g.width, 2, X.ZPixmap, 0xFFFFFFFF).data for y in strips]

samples = []
step = 10
for _ in range(40):
    time.sleep(0.15)  # the last picture is long presented: no pacing delay
    before = look()
    start = time.perf_counter()
    xtest.fake_input(d, X.MotionNotify, detail=1, x=step, y=0)
    d.sync()
    while time.perf_counter() - start < 1.0:
        time.sleep(0.001)
        if look() != before:
            samples.append((time.perf_counter() - start) * 1000)
            break
    step = -step
if not samples:
    print("no picture changed after a motion")
    sys.exit(1)
samples.sort()
print(f"{statistics.median(samples):.1f} ms median, {samples[int(len(samples) * 0.9) - 1]:.1f} ms 90th percentile, "
      f"{samples[-1]:.1f} ms worst of {len(samples)} moves ({g.width}x{g.height})")
PY
}

# Shift+F12, and the title saying so: a recording runs from here on.
start_recording() {
  xdotool key shift+F12
  wait_title "recording"
}

# One latency figure: CARD, Xvfb screen, "window" or "fullscreen", and
# "recording" to measure it while a recording runs.
latency_case() {
  local card="$1" how="$3" times="$work_dir/frame-times-$1-$2-$3-${4:-}.txt" result
  xvfb_screen="$2"
  start_xvfb
  cp "$root/models/wave.3d" "$work_dir/" || fail "no models/wave.3d"
  KORV_FRAME_TIMES="$times" start_program --card="$card" --shot-dir="$work_dir/shots" wave.3d
  window="$(xwin find "korvantise - wave.3d" 20)" || fail "no window appeared"
  [ "${4:-}" = recording ] && start_recording
  click_cell 22 21
  wait_title "mouse captured"
  [ "$how" = fullscreen ] && xdotool key F11
  sleep 2
  : >"$times"
  result="$(motion_latency)" || fail "latency: $result"
  printf '  %-9s %-10s %-10s %s\n' "$card" "$2" "$how${4:+, $4}" "$result"
  steps="$(frame_steps "$times")"
  [ -n "$steps" ] && printf '  %31s %s\n' "" "$steps"
  stop_xvfb
}

# Idle CPU on the options screen and on a model, into options_cpu and
# model_cpu; "recording" measures it while a recording runs.
idle_cpu() {
  xvfb_screen=1280x1024
  start_xvfb
  cp "$root/models/cube.3d" "$work_dir/" || fail "no models/cube.3d"
  start_program --shot-dir="$work_dir/shots" cube.3d
  window="$(xwin find "korvantise - cube.3d" 20)" || fail "no window appeared"
  [ "${1:-}" = recording ] && start_recording
  # The desktop pointer away from the window: nothing moves while measuring.
  xdotool mousemove 0 0
  sleep 2
  options_cpu="$(cpu_percent_over_10s)"

  click_cell 22 21
  wait_title "mouse captured"
  sleep 2
  model_cpu="$(cpu_percent_over_10s)"
  stop_xvfb
}

idle_cpu
echo "korvantise window under Xvfb ($(nproc) cores)"
echo "  CPU, idle options screen, 10 s: ${options_cpu} % of one core (target < 2 %)"
echo "  CPU, idle model, 10 s:          ${model_cpu} % of one core (target < 2 %)"
idle_cpu recording
echo "  while recording:"
echo "  CPU, idle options screen, 10 s: ${options_cpu} % of one core (target < 1 %)"
echo "  CPU, idle model, 10 s:          ${model_cpu} % of one core (target < 1 %)"
echo "  motion to picture on screen, models/wave.3d (target < 16.7 ms; recording: at most 1 ms more):"
# A 1280 x 1024 screen opens a 960 x 720 window.
for card in ega hercules; do
  latency_case "$card" 1280x1024 window
  latency_case "$card" 2560x1440 fullscreen
  latency_case "$card" 2560x1440 fullscreen recording
done
