#!/usr/bin/env bash
# `cmake --install` into a scratch prefix (through DESTDIR, as a packager
# does): the files land under the prefix, and the installed program, started
# with no model in a directory holding none (a video among its files),
# offers the installed samples in FILE.
#   installed_layout.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch/dest" cmake --install "$build" --prefix /opt/korv >/dev/null
prefix="$scratch/dest/opt/korv"
for file in bin/korvantise bin/korvantise-convert lib/korvantise/korvantise-video.so share/korvantise/models/cube.3d \
            share/applications/korvantise.desktop share/mime/packages/korvantise.xml \
            share/thumbnailers/korvantise.thumbnailer share/icons/hicolor/16x16/apps/korvantise.png \
            share/icons/hicolor/256x256/apps/korvantise.png share/bash-completion/completions/korvantise \
            share/zsh/vendor-completions/_korvantise share/fish/vendor_completions.d/korvantise.fish \
            share/icons/hicolor/scalable/apps/korvantise.svg share/doc/korvantise/README.md \
            share/doc/korvantise/docs/user/command-line.md share/doc/korvantise/docs/options-screen.png; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
ls "$prefix"/share/metainfo/*.metainfo.xml >/dev/null
# The icons are drawn on nothing, for any panel's colour.
file "$prefix/share/icons/hicolor/48x48/apps/korvantise.png" | grep -q "RGBA" || { echo "the icon has no transparency"; exit 1; }
mkdir "$scratch/home"
cd "$scratch/home"
# A phone's video matches the program's "*.3*" but is no model: the home
# holding one is still no drive of models.
printf 'not a model' > holiday.3gp
printf 'click 17 17\nscreen files.txt\n' > list.txt
set +e
"$prefix/bin/korvantise" --headless --script list.txt 2>/dev/null
status=$?
set -e
[ "$status" -eq 3 ] || { echo "the installed program ended with $status"; exit 1; }
grep -q "CUBE.3D" files.txt || { echo "FILE does not list the installed samples:"; cat files.txt; exit 1; }
# Beside a model of its own, the current directory stays the drive.
cp "$prefix/share/korvantise/models/tetra.3d" own.3d
"$prefix/bin/korvantise" --headless --script list.txt 2>/dev/null || true
grep -q "OWN.3D" files.txt && ! grep -q "CUBE.3D" files.txt ||
  { echo "a directory with a model of its own is not the drive:"; cat files.txt; exit 1; }
echo "installed layout: ok"
