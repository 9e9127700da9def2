#!/usr/bin/env bash
# The Debian package end to end, as root: made from BUILD_DIR (default
# build) by scripts/package.sh, installed with apt-get, the installed
# program used as a person and a desktop would (a render of an installed
# sample, a thumbnail, the man pages, the desktop entry and AppStream
# validators), then purged, with every file it installed gone.
#   run.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
build="${1:-build}"
scratch="$(mktemp -d)"
installed=0
# A failed check still takes the package off the machine.
cleanup() {
  [ "$installed" -eq 0 ] || DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq korvantise >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "package: $*" >&2; exit 1; }

deb="$("$root/scripts/package.sh" "$build" | tail -n 1)"
case "$deb" in /*) ;; *) deb="./$deb" ;; esac
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
dpkg -L korvantise | sort > "$scratch/files"

samples=/usr/share/korvantise/models
korvantise --render="$scratch/house.png" "$samples/house.3d" >/dev/null
file "$scratch/house.png" | grep -q "PNG image data, 640 x 480" || fail "the installed render made no 640 x 480 PNG"

start_ns=$(date +%s%N)
korvantise --thumbnail=256 "$samples/torus.3d" "$scratch/torus.png"
echo "package: thumbnail of torus.3d in $(( ($(date +%s%N) - start_ns) / 1000000 )) ms"
file "$scratch/torus.png" | grep -q "PNG image data, 256 x 256" || fail "the thumbnail is not 256 x 256"
echo "not a model" > "$scratch/broken.obj"
set +e
korvantise --thumbnail=128 "$scratch/broken.obj" "$scratch/broken.png" 2>/dev/null
status=$?
set -e
[ "$status" -eq 1 ] && [ ! -e "$scratch/broken.png" ] || fail "a broken file gave status $status or a picture"

man -w korvantise >/dev/null && man -w korvantise-convert >/dev/null || fail "man -w finds no page"
desktop-file-validate /usr/share/applications/korvantise.desktop
appstreamcli validate --no-net /usr/share/metainfo/*.metainfo.xml >/dev/null ||
  { appstreamcli validate --no-net /usr/share/metainfo/*.metainfo.xml; fail "AppStream metadata not valid"; }
grep -q "korvantise --thumbnail" /usr/share/thumbnailers/korvantise.thumbnailer || fail "no thumbnailer entry"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq korvantise >/dev/null
installed=0
left=0
while read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then echo "package: left behind: $path" >&2; left=1; fi
done < "$scratch/files"
[ "$left" -eq 0 ] || exit 1
! dpkg -s korvantise >/dev/null 2>&1 || fail "still installed after purge"
echo "package: built, installed, used and removed"
