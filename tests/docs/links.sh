#!/usr/bin/env bash
# Every relative link and picture in README.md and docs/**/*.md leads to a
# file that is there, and a link's #anchor to a heading of that page (as
# GitHub makes anchors: lower case, punctuation dropped, blanks as dashes).
#   links.sh SOURCE_DIR
set -euo pipefail
cd "$1"
anchors() {
  sed -n 's/^#\{1,6\} //p' "$1" | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g'
}
status=0
for page in README.md $(find docs -name '*.md' | sort); do
  dir=$(dirname "$page")
  for link in $(grep -o '\]([^)[:space:]]*)' "$page" | sed 's/^](//; s/)$//'); do
    case "$link" in http://* | https://* | mailto:*) continue ;; esac
    path=${link%%#*}
    target=$page
    [ -z "$path" ] || target="$dir/$path"
    if [ ! -e "$target" ]; then
      echo "$page: $link leads to no file"; status=1; continue
    fi
    [ "$link" = "${link#*#}" ] && continue
    anchors "$target" | grep -qx -- "${link#*#}" || { echo "$page: $link names no heading"; status=1; }
  done
done
exit $status
