# Shift+F12 records: the title counts the time, and the stop leaves
# NAME.gif and NAME.txt in the shot folder.  The script replays anywhere:
# --render of it writes the very GIF the window wrote, and --record's script
# of the whole session, EXIT included, ends a headless run as EXIT does.
set -u
test_seconds=100
binary="$(realpath "$1")"
source "$(dirname "$0")/xvfb_session.bash"

start_xvfb
cp "$here/../../../models/cube.3d" "$work_dir/" || fail "no models/cube.3d"
shots="$work_dir/shots"
start_program --shot-dir="$shots" --record="$work_dir/session.txt" cube.3d
window="$(xwin find "korvantise - cube.3d" 20)" || fail "no window appeared"
xdotool windowfocus "$window"

click_cell 13 13  # CGA low resolution, before the recording: its script must hold it
sleep 0.3
xdotool key shift+F12
wait_title "recording 0:00"
click_cell 55 12  # Orthogonal
click_cell 22 21  # SHOW
wait_title "mouse captured"
for step in 1 2 3 4 5 6; do
  xdotool mousemove_relative -- 7 2
  sleep 0.05
done
sleep 0.3
xdotool click 1
wait_title ! "mouse"
wait_title ! "recording 0:00"  # the title counts the seconds
wait_title "recording 0:0"
xdotool key shift+F12
wait_title "saved $shots/korvantise-0001.gif and its script"
[ -s "$shots/korvantise-0001.txt" ] || fail "no script beside the recording"
echo "Shift+F12: korvantise-0001.gif and .txt"
click_cell 43 21  # EXIT
expect_exit 0

cd "$work_dir" || fail "no work directory"
"$binary" --render=again.gif --script="$shots/korvantise-0001.txt" cube.3d >replay.log 2>&1 ||
  fail "the replay failed: $(cat replay.log)"
cmp -s "$shots/korvantise-0001.gif" again.gif ||
  fail "the replay's GIF is not the recording's ($(cat replay.log); script: $(grep -vc '^motion' "$shots/korvantise-0001.txt") lines)"
echo "--render of the script: the recording's GIF, byte for byte"

[ -s session.txt ] || fail "--record wrote no script"
"$binary" --headless --script=session.txt cube.3d >headless.log 2>&1 || fail "the session's script did not end with EXIT: $(cat headless.log)"
echo "--record: the whole session, EXIT included"
echo "PASS"
