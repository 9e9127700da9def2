# Without a display the window host says so, names --headless, and exits 2.
set -u
binary="$(realpath "$1")"
err="$(mktemp)"
trap 'rm -f "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$binary" >/dev/null 2>"$err"
status=$?
cat "$err"
[ "$status" -eq 2 ] || { echo "FAIL: exit status $status, expected 2"; exit 1; }
grep -q -- "--headless" "$err" || { echo "FAIL: the message does not name --headless"; exit 1; }
echo "PASS"
