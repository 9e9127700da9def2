#!/usr/bin/env bash
# Builds the web page and runs the browser test against it: Debian's chromium,
# headless, driven by puppeteer-core (the version pinned in package-lock.json,
# installed here with npm ci; it downloads no browser of its own).  The
# desktop build's headless host draws the pictures the page must match, and
# its korvantise-convert writes the model files the page's converter must
# match (convert.test.mjs, in Node).
#   tests/web/run.sh [BINARY]     (default: build/korvantise, which must exist)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
binary="$(realpath "${1:-$root/build/korvantise}")"
[ -x "$binary" ] || { echo "no desktop build at $binary: run scripts/build.sh first" >&2; exit 2; }
"$root/scripts/install-deps.sh"
command -v npm >/dev/null || { echo "the browser test needs Node.js with npm" >&2; exit 2; }

"$root/scripts/web.sh"
(cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
KORV_BINARY="$binary" KORV_PAGE="$root/build-web" node --test "$root/tests/web/"
