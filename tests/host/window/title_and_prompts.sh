# The title names the model shown: none after a failed load, the model FILE
# picked once it is shown.  A click answers "Press any key..." both after
# the loader's failure and after SHOW without a file.
set -u
test_seconds=100
binary="$(realpath "$1")"
source "$(dirname "$0")/xvfb_session.bash"

start_xvfb
cp "$here/../../../models/torus.3d" "$work_dir/" || fail "no models/torus.3d"
start_program missing.3d
window="$(xwin find "korvantise - missing.3d" 20)" || fail "no window appeared"

# SHOW: the file cannot be opened; the title forgets it.
click_cell 22 21
wait_title ! "missing.3d"
sleep 0.5
xdotool click 1   # answers the loader's "Press any key..."
sleep 0.5
click_cell 22 21  # SHOW without a name: "Data file name needed. Press any key..."
sleep 0.5
xdotool click 1
sleep 0.5
# FILE lists the one model, on row 13; SHOW shows it.
click_cell 17 17
sleep 0.5
click_cell 30 13
sleep 0.5
click_cell 22 21
wait_title "mouse captured"
name="$(xwin title "$window")"
[[ "${name,,}" == "korvantise - torus.3d - mouse captured"* ]] || fail "title \"$name\" does not name the picked model"
xdotool click 1
wait_title ! "mouse"
[[ "$(xwin title "$window")" == *"TORUS.3D"* || "$(xwin title "$window")" == *"torus.3d"* ]] ||
  fail "the model shown last is no longer named"
click_cell 43 21
expect_exit 0
echo "PASS"
