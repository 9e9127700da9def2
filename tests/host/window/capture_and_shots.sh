# The mouse in a viewing run: Ctrl+F10 releases and captures it again, the
# window losing the focus releases it, and a click in the window captures it
# without ending the run.  F12 pictures: in the pictures folder under HOME,
# at 4:3, the full path in the title, and no pointer cell in them.
set -u
test_seconds=100
binary="$(realpath "$1")"
source "$(dirname "$0")/xvfb_session.bash"

start_xvfb
cp "$here/../../../models/cube.3d" "$work_dir/" || fail "no models/cube.3d"
mkdir -p "$work_dir/home"
HOME="$work_dir/home" XDG_CONFIG_HOME="$work_dir/home/.config" XDG_PICTURES_DIR= start_program --card=hercules cube.3d
window="$(xwin find "korvantise - cube.3d" 20)" || fail "no window appeared"
xdotool windowfocus "$window"
shots="$work_dir/home/Pictures/korvantise"

# Two pictures of the options screen with the pointer on different cells
# must be the same picture.
for cell in "5 5" "60 20"; do
  read -r x y < <(xwin spot "$window" $cell)
  xdotool mousemove --window "$window" "$x" "$y"
  sleep 0.4
  xdotool key F12
done
wait_title "saved $shots/korvantise-0002.png"
read -r width height lit < <(xwin picture "$shots/korvantise-0001.png")
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "the options screen was saved at ${width}x$height, not 640x480"
xwin differ "$shots/korvantise-0001.png" "$shots/korvantise-0002.png" && fail "the pointer's cell is in the picture"
echo "F12: 640x480 in $shots, without the pointer"

click_cell 22 21
wait_title "mouse captured: click to return, Ctrl+F10 to release"
xdotool key ctrl+F10
wait_title "mouse released: click or Ctrl+F10 to capture"
xdotool key ctrl+F10
wait_title "mouse captured"
xdotool key ctrl+F10
wait_title "mouse released"
xdotool mousemove --window "$window" 100 100 click 1
wait_title "mouse captured"
sleep 1
wait_title "mouse captured"
xdotool key F12
wait_title "korvantise-0003.png"
read -r width height lit < <(xwin picture "$shots/korvantise-0003.png")
[ "$width" = 720 ] && [ "$height" = 540 ] || fail "the click that captured the mouse ended the run"
echo "Ctrl+F10 releases and captures; the capturing click stays in the window"

xwin focus_away &
started_pids+=($!)
wait_title "mouse released"
wait $!
echo "focus lost: released"

xdotool mousemove --window "$window" 100 100 click 1
wait_title "mouse captured"
sleep 0.5
xdotool click 1
wait_title ! "mouse"
click_cell 43 21
expect_exit 0
echo "PASS"
