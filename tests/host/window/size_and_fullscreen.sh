# The window's size: --window at start, never smaller than the mode's picture
# at 4:3 (640 x 480 for the text screen), --fullscreen at start.  Fullscreen
# toggles (here without a window manager, so the window itself covers the
# screen) keep the pointer on its cell: a click after three toggles, without
# moving the mouse, still lands on EXIT.
set -u
test_seconds=100
binary="$(realpath "$1")"
source "$(dirname "$0")/xvfb_session.bash"

wait_size() {
  local tries
  for tries in $(seq 50); do
    [ "$(xwin size "$window")" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the window is $(xwin size "$window"), not $1"
}

start_xvfb
start_program --window=800x600
window="$(xwin find "korvantise" 20)" || fail "no window appeared"
wait_size "800 600"
xdotool windowsize "$window" 300 200
sleep 0.5
wait_size "640 480"
echo "--window=800x600; shrunk to 300x200 it grows back to 640x480"

read -r x y < <(xwin spot "$window" 43 21)
xdotool mousemove --window "$window" "$x" "$y"
sleep 0.5
xdotool key F11
wait_size "1024 768"
sleep 0.3
xdotool key alt+Return
wait_size "640 480"
sleep 0.3
xdotool key F11
wait_size "1024 768"
sleep 0.5
xdotool click 1
expect_exit 0
echo "three toggles: the click still lands on EXIT"

start_program --fullscreen
window="$(xwin find "korvantise" 20)" || fail "no window appeared"
wait_size "1024 768"
kill "$pid"
echo "PASS"
