# Ending a run from outside: the window manager's close button (a
# WM_DELETE_WINDOW message) in the middle of a viewing run, and Ctrl+C in the
# terminal (SIGINT) on the options screen.  Both end the program at once,
# the first with exit status 0, the second with 130, and take the window away.
set -u
test_seconds=90
binary="$(realpath "$1")"
source "$(dirname "$0")/xvfb_session.bash"

window_gone() {
  ! xwin find "korvantise" 1 >/dev/null 2>&1 || fail "the window is still there"
}

start_xvfb
cp "$here/../../../models/cube.3d" "$work_dir/" || fail "no models/cube.3d"

start_program cube.3d
window="$(xwin find "korvantise - cube.3d" 20)" || fail "no window appeared"
click_cell 22 21
wait_title "mouse captured"
xdotool mousemove_relative -- 30 0
sleep 0.3
xwin close "$window"
expect_exit 0
window_gone
echo "closed by the window manager: exit status 0"

start_program
window="$(xwin find "korvantise" 20)" || fail "no window appeared"
sleep 0.5
kill -INT "$pid"
expect_exit 130
window_gone
echo "ended by SIGINT: exit status 130"
echo "PASS"
