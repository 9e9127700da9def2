# A whole run in a real window, driven by X events: SHOW with a sample model,
# turn it with relative motion, a button back to the options screen, EXIT in
# a resized window.
# F12 pictures taken during the run must show the model, turned by the move.
set -u
test_seconds=90
binary="$(realpath "$1")"
source "$(dirname "$0")/xvfb_session.bash"

start_xvfb
cp "$here/../../../models/cube.3d" "$work_dir/" || fail "no models/cube.3d"
start_program --shot-dir="$work_dir" cube.3d
window="$(xwin find "korvantise - cube.3d" 20)" || fail "no window appeared"

# SHOW is the spot at column 22, row 21 of the options screen.
click_cell 22 21
wait_title "mouse captured"
sleep 0.5
snapshot korvantise-0001.png

for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove_relative -- 25 -10
  sleep 0.05
done
sleep 0.5
snapshot korvantise-0002.png

for picture in korvantise-0001.png korvantise-0002.png; do
  read -r width height lit < <(xwin picture "$work_dir/$picture")
  echo "$picture: ${width}x$height, $lit lit pixels right of the labels"
  [ "$width" = 640 ] && [ "$height" = 480 ] || fail "$picture is ${width}x$height, not the EGA picture at 4:3"
  [ "${lit:-0}" -ge 100 ] || fail "$picture does not show the model"
done
xwin differ "$work_dir/korvantise-0001.png" "$work_dir/korvantise-0002.png" ||
  fail "the model did not turn with the mouse"

xdotool click 1
wait_title ! "mouse captured"
# A window of another shape: the picture keeps 4:3 between bars, and clicks
# still land on the cell under the pointer.  EXIT is at column 43, row 21.
xdotool windowsize "$window" 900 500
for tries in $(seq 50); do
  xdotool getwindowgeometry "$window" | grep -q "900x500" && break
  sleep 0.1
done
sleep 0.5
click_cell 43 21
expect_exit 0
echo "PASS"
