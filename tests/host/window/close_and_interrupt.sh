# Ending a run from outside: the window manager's close button (a
# WM_DELETE_WINDOW message) in the middle of a viewing run, and Ctrl+C in the
# terminal (SIGINT) on the options screen.  Both end the program at once,
# the first with exit status 0, the second with 130, and take the window away.
# Both do so as well while a mesh file is being read by a reader that never
# returns, and its reading process goes too.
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

# A damaged ASCII PLY on which Assimp 5.2's reader loops for ever (as in
# tests/convert/guarded_test.cpp).
printf '%b' '\x70\x6c\x79\x0a\x66\x6f\x72\x6d\x61\x74\x20\x61\x73\x63\x69\x69\x20\x31\x2e\x30\x0a\x65\x6c\x65\x6d\x65\x6e\x74\x20\x76\x65\x72\x74\x65\x78\x20\x38\x0a\x70\x72\x6f\x70\x65\x72\x74\x79\x20\x66\x6c\x6f\x61\x74\x20\x78\x0a\x70\x72\x6f\x70\x65\x72\x74\x79\x20\x66\x6c\x6f\x61\x74\x20\x79\x0a\x70\x72\x6f\x70\x65\x72\x74\x79\x20\x66\x6c\x6f\x61\x74\x20\x7a\x0a\x65\x6c\x65\x6d\x65\x6e\x74\x20\x66\x61\x63\x65\x20\x36\x0a\x70\x72\x6f\x70\x65\x72\x74\x79\x20\x6c\x69\x73\x74\x20\x75\x63\x68\x61\x72\x20\x69\x6e\x74\x20\x76\x65\x72\x74\x65\x78\x5f\x69\x6e\x64\x69\x63\x65\x73\x0a\x00\x00\x00\x00\x00\x00\x00\x00\x65\x72\x0a\x2d\x31\x20\x2d\x24\x6d\x61\x74\x2e\x67\x6c\x74\x66\x2e\x61\x6c\x0a\x2d\x31\x20\x31\x20\x2d\x31\x0a\x31\x20\x31\x20\x2d\x71\x0a\x2d\x31\x20\x2d\x31\x20\x31\x0a\x31\x20\x2d\x31\x20\x31\x0a\x2d\x31\x20\x31\x20\x31\x0a\x31\x20\x31\x20\x31\x0a\x34\x20\x30\x20\x32\x20\x33\x20\x31\x0a\x34\x20\x34\x20\x35\x20\x37\x20\x36\x0a\x34\x20\x30\x20\x31\x20\x35\x20\x34\x0a\x34\x20\x37\x36\x32\x20\x20\x20\x33\x0a\x34\x20\x30\x20\x34\x20\x36\x20\x32\x0a\x34\x20\x31\x20\x33\x20\x37\x20\x35\x0a' >"$work_dir/slow.ply"

# SHOW, and wait until the reading process runs; sets `reader`.
show_slow_mesh() {
  start_program slow.ply
  window="$(xwin find "korvantise - slow.ply" 20)" || fail "no window appeared"
  click_cell 22 21
  local tries
  for tries in $(seq 100); do
    reader="$(pgrep -P "$pid" | head -n1)"
    [ -n "$reader" ] && return 0
    sleep 0.1
  done
  fail "no reading process appeared"
}

reader_gone() {
  local tries
  for tries in $(seq 50); do
    kill -0 "$reader" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$reader"
  fail "the reading process outlived the program"
}

show_slow_mesh
xwin close "$window"
expect_exit 0
reader_gone
echo "closed while a mesh is read: exit status 0"

show_slow_mesh
kill -INT "$pid"
expect_exit 130
reader_gone
echo "ended by SIGINT while a mesh is read: exit status 130"
echo "PASS"
