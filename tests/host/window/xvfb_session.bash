# Shared by the window tests: a private Xvfb display, the helper tools, and
# cleanup of everything started, whatever way the test ends.  Source it after
# setting `test_seconds`; it re-runs the test under `timeout`.

if [ -z "${KORV_WINDOW_TEST_TIMED:-}" ]; then
  export KORV_WINDOW_TEST_TIMED=1
  exec timeout -k 5 "${test_seconds:-90}" bash "$0" "$@"
fi

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Debian's python3 carries python3-xlib; a python3 earlier on PATH may not.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
xwin() { "$python" "$here/xwin.py" "$@"; }

started_pids=()
work_dir="$(mktemp -d)"

cleanup() {
  local pid
  for pid in "${started_pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${started_pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work_dir"
}
trap cleanup EXIT
trap 'exit 124' INT TERM

fail() {
  echo "FAIL: $*" >&2
  for f in "$work_dir"/*.log; do
    [ -s "$f" ] && { echo "--- $(basename "$f")"; cat "$f"; } >&2
  done
  exit 1
}

# Starts Xvfb on a free display (screen `xvfb_screen`, 1024x768 unless set)
# and exports DISPLAY; skips the test (exit 0) only when no X server can be
# started at all.
start_xvfb() {
  if ! command -v Xvfb >/dev/null; then
    echo "SKIPPED: Xvfb is not installed (scripts/install-deps.sh installs it)"
    exit 0
  fi
  command -v xdotool >/dev/null || fail "xdotool is not installed"
  "$python" -c "import Xlib" 2>/dev/null || fail "python3-xlib is not installed"
  local display_file="$work_dir/display"
  Xvfb -displayfd 3 -screen 0 "${xvfb_screen:-1024x768}x24" -nolisten tcp 3>"$display_file" 2>"$work_dir/xvfb.log" &
  started_pids+=($!)
  local tries
  for tries in $(seq 100); do
    [ -s "$display_file" ] && break
    kill -0 "${started_pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    echo "SKIPPED: Xvfb could not start:"
    cat "$work_dir/xvfb.log"
    exit 0
  fi
  export DISPLAY=":$(head -n1 "$display_file")"
  unset WAYLAND_DISPLAY
  xvfb_pid="${started_pids[-1]}"
}

# Ends the program and the X server of start_xvfb, so that another can start.
stop_xvfb() {
  kill "$pid" "$xvfb_pid" 2>/dev/null
  wait "$pid" "$xvfb_pid" 2>/dev/null
  rm -f "$work_dir/display"
}

# Runs korvantise in the work directory with the given arguments; sets `pid`.
# A background job starts with SIGINT ignored; the program gets it back, as
# if started from a terminal.
start_program() {
  (cd "$work_dir" && exec env --default-signal=INT "$binary" "$@" >"$work_dir/program.log" 2>&1) &
  pid=$!
  started_pids+=($pid)
}

# Waits for the program to end and checks its exit status.
expect_exit() {
  local expected="$1" tries status
  for tries in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program is still running"
  wait "$pid"
  status=$?
  [ "$status" -eq "$expected" ] || fail "exit status $status, expected $expected"
}

# Waits until the window's title contains (or, with "!", lacks) a text.
wait_title() {
  local negate="" text tries name
  if [ "$1" = "!" ]; then negate=1; shift; fi
  text="$1"
  for tries in $(seq 100); do
    name="$(xwin title "$window")"
    if [ -n "$negate" ]; then [[ "$name" != *"$text"* ]] && return 0
    else [[ "$name" == *"$text"* ]] && return 0; fi
    sleep 0.1
  done
  fail "title \"$name\" never ${negate:+stopped containing}${negate:-contained} \"$text\""
}

# Moves the pointer over a text cell of the window and clicks the left button.
click_cell() {
  local x y
  read -r x y < <(xwin spot "$window" "$1" "$2")
  xdotool mousemove --window "$window" "$x" "$y"
  sleep 0.3
  xdotool click 1
}

# Presses F12 and waits for the picture file it writes.
snapshot() {
  local file="$work_dir/$1" tries
  xdotool key F12
  for tries in $(seq 50); do
    [ -s "$file" ] && { sleep 0.2; return 0; }
    sleep 0.1
  done
  fail "F12 wrote no $1"
}
