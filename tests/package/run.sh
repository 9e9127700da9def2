#!/usr/bin/env bash
# The Debian package end to end, as root: made from BUILD_DIR (default
# build) by scripts/package.sh, built with Debian's hardening flags and
# lintian finding none of its hardening tags; installed with apt-get, the
# installed program used as a person and a desktop would (a render of an
# installed sample, a thumbnail, the man pages and their examples, the file
# types the desktop gives mesh files, a multi-file glTF's thumbnail, the
# desktop entry and AppStream validators), then purged, with every file it
# installed gone.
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

# Every page is found by name, renders without a warning, has the sections a
# manual page has, and the examples of the programs' pages that need no
# window or files of the reader's own run as printed.
check_man_pages() {
  local page text
  for page in korvantise korvantise-convert korvantise.3d; do
    man -w "$page" >/dev/null || fail "man -w finds no $page page"
    local warnings
    warnings=$(MANWIDTH=80 man --warnings -l "$(man -w "$page")" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $page: $warnings"
  done
  for page in korvantise korvantise-convert; do
    text=$(LC_ALL=C MANWIDTH=80 man "$page" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
      grep -q "^$section\$" <<<"$text" || fail "$page(1) has no $section section"
    done
    sed -n '/^EXAMPLES$/,/^[A-Z]/p' <<<"$text" | grep -qi "exit status" && fail "$page(1) has its exit statuses under EXAMPLES"
    run_examples "$page" "$text"
  done
  grep -q "^ENVIRONMENT\$" <<<"$(LC_ALL=C MANWIDTH=80 man korvantise 2>/dev/null)" || fail "korvantise(1) has no ENVIRONMENT section"
}

# The page's example commands that use installed files, a trailing backslash
# joining lines; those that open a window are left out.
run_examples() {
  local page="$1" text="$2" command ran=0
  mkdir -p "$scratch/examples"
  while IFS= read -r command; do
    case "$command" in *--render*|*--thumbnail*|*--headless*|korvantise-convert\ *) ;; *) continue ;; esac
    local path missing=0
    grep -q "/usr/share/" <<<"$command" || continue
    for path in $(grep -o "/usr/[^ ]*" <<<"$command"); do [ -e "$path" ] || missing=1; done
    [ "$missing" -eq 0 ] || continue
    (cd "$scratch/examples" && eval "$command" >/dev/null 2>&1) || fail "the example of $page(1) fails: $command"
    ran=$((ran + 1))
  done < <(sed -n '/^EXAMPLES$/,/^[A-Z]/p' <<<"$text" | sed -e ':a' -e '/\\$/{N;s/\\\n *//;ba' -e '}' |
           sed -n 's/^ *\(korvantise[^ ]* .*\)$/\1/p')
  [ "$ran" -gt 0 ] || fail "no example of $page(1) could be run"
}

# The mesh types shared-mime-info lacks or takes for plain text or bare bytes
# are the package's own, known by name and by content, and both the desktop
# entry and the thumbnailer take each of its types.  xdg-mime asks GIO, which
# reads the database the package's file was compiled into on installation.
check_mime_types() {
  local dir="$scratch/mime"
  mkdir -p "$dir"
  printf '3\n0 0 0\n1 0 0\n0 1 0\n4\n1 0\n2 1\n3 1\n1 1\n' > "$dir/tri.3d"
  printf 'ply\nformat ascii 1.0\nelement vertex 0\nend_header\n' > "$dir/tri.ply"
  printf 'OFF\n0 0 0\n' > "$dir/tri.off"
  printf 'Kaydara FBX Binary  \0\x1a\0\xe8\x1c\0\0' > "$dir/tri.fbx"
  printf '<?xml version="1.0"?>\n<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1"/>\n' > "$dir/tri.dae"
  cp "$dir/tri.ply" "$dir/ply-unnamed"
  cp "$dir/tri.fbx" "$dir/fbx-unnamed"
  local file type got
  for file in tri.3d:model/x-korvantise-3d tri.ply:model/x-ply tri.off:model/x-off tri.fbx:model/x-fbx \
              tri.dae:model/vnd.collada+xml ply-unnamed:model/x-ply fbx-unnamed:model/x-fbx; do
    type="${file#*:}"
    got=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$dir/${file%%:*}")
    [ "$got" = "$type" ] || fail "${file%%:*} is typed $got, not $type"
  done
  for type in $(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' /usr/share/mime/packages/korvantise.xml); do
    grep -q "^MimeType=.*$type;" /usr/share/applications/korvantise.desktop || fail "the desktop entry does not open $type"
    grep -q "^MimeType=.*$type;" /usr/share/thumbnailers/korvantise.thumbnailer || fail "no thumbnails of $type"
  done
}

# A glTF whose buffer is a file beside it, thumbnailed as a file manager
# calls the thumbnailer (its Exec line, from another directory), is the same
# picture as the model korvantise-convert makes of it.
check_gltf_thumbnail() {
  local dir="$scratch/gltf"
  mkdir -p "$dir"
  python3 - "$dir" <<'PYTHON'
import json, struct, sys
positions = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (0.3, 0.3, 1)]
indices = [0, 2, 1, 0, 1, 3, 1, 2, 3, 2, 0, 3]
bin = b"".join(struct.pack("<3f", *p) for p in positions) + struct.pack("<12H", *indices)
gltf = {"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        "buffers": [{"uri": "pyramid.bin", "byteLength": len(bin)}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48},
                        {"buffer": 0, "byteOffset": 48, "byteLength": 24}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
                       "min": [0, 0, 0], "max": [1, 1, 1]},
                      {"bufferView": 1, "componentType": 5123, "count": 12, "type": "SCALAR"}]}
open(sys.argv[1] + "/pyramid.gltf", "w").write(json.dumps(gltf))
open(sys.argv[1] + "/pyramid.bin", "wb").write(bin)
PYTHON
  korvantise-convert "$dir/pyramid.gltf" "$scratch/pyramid.3d" 2>/dev/null || fail "korvantise-convert cannot read the glTF"
  korvantise --thumbnail=128 "$scratch/pyramid.3d" "$scratch/pyramid-model.png"
  local exec
  exec=$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/korvantise.thumbnailer)
  exec="${exec//%s/128}"
  exec="${exec//%i/$dir/pyramid.gltf}"
  exec="${exec//%o/$scratch/pyramid-mesh.png}"
  (cd / && $exec 2>/dev/null) || fail "the thumbnailer draws no multi-file glTF (it needs the model read in place)"
  cmp -s "$scratch/pyramid-model.png" "$scratch/pyramid-mesh.png" ||
    fail "the glTF's thumbnail differs from its model's"
}

deb="$("$root/scripts/package.sh" "$build" | tail -n 1)"
case "$deb" in /*) ;; *) deb="./$deb" ;; esac

# Hardening shows only in lintian's informational tags.
lintian --display-info "$deb" > "$scratch/lintian" 2>&1 || true
! grep -E "hardening-no-(bindnow|fortify-functions|pie|relro)" "$scratch/lintian" ||
  fail "lintian finds the programs built without Debian's hardening"
# No address is made up when the build is given none.
! dpkg-deb -f "$deb" | grep -qi "example\.\(org\|com\)\|\.example\b" || fail "the package names a placeholder address"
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

check_man_pages
check_mime_types
desktop-file-validate /usr/share/applications/korvantise.desktop
appstreamcli validate --no-net /usr/share/metainfo/*.metainfo.xml >/dev/null ||
  { appstreamcli validate --no-net /usr/share/metainfo/*.metainfo.xml; fail "AppStream metadata not valid"; }
grep -q "korvantise --thumbnail" /usr/share/thumbnailers/korvantise.thumbnailer || fail "no thumbnailer entry"
grep -q "^License: Expat" /usr/share/doc/korvantise/copyright || fail "the copyright file gives no MIT (Expat) licence"
grep -q "<project_license>MIT</project_license>" /usr/share/metainfo/*.metainfo.xml || fail "AppStream names no MIT licence"
! grep -qi "example\.\(org\|com\)" /usr/share/metainfo/*.metainfo.xml || fail "AppStream names a placeholder address"
[ -f /usr/share/doc/korvantise/README.md ] || fail "no README in /usr/share/doc/korvantise"
check_gltf_thumbnail

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq korvantise >/dev/null
installed=0
left=0
while read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then echo "package: left behind: $path" >&2; left=1; fi
done < "$scratch/files"
[ "$left" -eq 0 ] || exit 1
! dpkg -s korvantise >/dev/null 2>&1 || fail "still installed after purge"
echo "package: built, installed, used and removed"
