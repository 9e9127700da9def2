# The window carries korvantise's own icon (_NET_WM_ICON), the 64 px one the
# build drew beside the program: the model's lines on a transparent ground.
set -u
test_seconds=60
binary="$(realpath "$1")"
source "$(dirname "$0")/xvfb_session.bash"

start_xvfb
cp "$here/../../../models/cube.3d" "$work_dir/" || fail "no models/cube.3d"
start_program cube.3d
window="$(xwin find "korvantise - cube.3d" 20)" || fail "no window appeared"

read -r width height clear lit < <("$python" - "$window" <<'PYTHON'
import sys
from Xlib import X, display
d = display.Display()
icon = d.create_resource_object("window", int(sys.argv[1])).get_full_property(
    d.intern_atom("_NET_WM_ICON"), X.AnyPropertyType)
values = list(icon.value) if icon else [0, 0]
pixels = values[2:2 + values[0] * values[1]]
print(values[0], values[1], sum(1 for p in pixels if p >> 24 == 0), sum(1 for p in pixels if p >> 24 != 0))
PYTHON
)
echo "icon: ${width}x$height, $clear clear and $lit drawn pixels"
[ "$width" = 64 ] && [ "$height" = 64 ] || fail "the window's icon is ${width}x$height, not 64x64"
[ "${clear:-0}" -ge 2048 ] && [ "${lit:-0}" -ge 100 ] || fail "the icon is not the model's lines on a clear ground"

# EXIT is at column 43, row 21 of the options screen.
click_cell 43 21
expect_exit 0
echo "PASS"
