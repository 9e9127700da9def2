#!/usr/bin/env bash
# Measures the window host under Xvfb: the program's CPU use over 10 seconds
# on the idle options screen and on an idle model (target: under 2 % of one
# core each), and the time from a mouse motion to the next picture on the
# screen (target: within one display refresh, 16.7 ms at 60 Hz).
#   scripts/bench-window.sh [BINARY]     (default: build/korvantise, built if missing)
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="${1:-$root/build/korvantise}"
if [ ! -x "$binary" ]; then
  "$root/scripts/build.sh" build -DKORV_BENCHMARKS=OFF >/dev/null || exit 1
fi
binary="$(realpath "$binary")"
test_seconds=150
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

start_xvfb
cp "$root/models/cube.3d" "$work_dir/" || fail "no models/cube.3d"
start_program cube.3d
window="$(xwin find "korvantise - cube.3d" 20)" || fail "no window appeared"
# The desktop pointer away from the window: nothing moves while measuring.
xdotool mousemove 0 0
sleep 2
options_cpu="$(cpu_percent_over_10s)"

click_cell 22 21
wait_title "mouse captured"
sleep 2
model_cpu="$(cpu_percent_over_10s)"

latency="$("$python" - "$window" <<'PY'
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
      f"{samples[-1]:.1f} ms worst of {len(samples)} moves")
PY
)" || fail "latency: $latency"

echo "korvantise window under Xvfb ($(xwin title "$window" | cut -d' ' -f1), $(nproc) cores)"
echo "  CPU, idle options screen, 10 s: ${options_cpu} % of one core (target < 2 %)"
echo "  CPU, idle model, 10 s:          ${model_cpu} % of one core (target < 2 %)"
echo "  motion to picture on screen:    $latency (target < 16.7 ms)"
